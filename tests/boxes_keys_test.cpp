// Frames, the shrinking frame, centred text, and the key codes with their aliases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/clock.h"
#include "machine/screen.h"
#include "program/ui/boxes.h"
#include "program/ui/keys.h"
#include "test_support.h"

namespace glw {
namespace {

using machine::CellAt;

class BoxesTest : public test::HeadlessTest {};

TEST_F(BoxesTest, DoubleFrameOverAllRowsButTheLast) {
  // Text written beforehand shows that the frame leaves its inside untouched.
  machine::SetCursor(10, 10);
  machine::WriteText("inside");
  DrawBox(1, 1, 24, 80, 2);
  EXPECT_EQ(RowText(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(24), "\xC8" + std::string(78, '\xCD') + "\xBC");
  for (int row = 2; row <= 23; ++row) {
    EXPECT_EQ(CellAt(row, 1).ch, 0xBA);
    EXPECT_EQ(CellAt(row, 80).ch, 0xBA);
  }
  EXPECT_EQ(RowText(10).substr(9, 6), "inside");
  EXPECT_EQ(RowText(25), std::string(80, ' '));
}

// Size 1 is drawn like size 2, since a frame needs two rows and two columns for its corners.
TEST_F(BoxesTest, SmallBoxesHaveTwoCornersOnTwoRows) {
  for (int size : {1, 2}) {
    machine::ClearScreen();
    DrawBox(5, 10, size, size, 1);
    EXPECT_EQ(RowText(5).substr(9, 3), "\xDA\xBF ") << size;
    EXPECT_EQ(RowText(6).substr(9, 3), "\xC0\xD9 ") << size;
  }
  // Style 0 draws blanks: the box left by the loop's last pass disappears.
  DrawBox(5, 10, 2, 2, 0);
  EXPECT_EQ(RowText(5), std::string(80, ' '));
  EXPECT_EQ(RowText(6), std::string(80, ' '));
}

TEST_F(BoxesTest, CenterTextOffsets) {
  struct Case {
    // Text starts two columns left of the true centre, but not before the field. 25 characters
    // leave 10 free; half is 5, less 2 is 3, so column 26. With 31 characters this gives 0, and
    // column 23. Text of 40 is cut to 35.
    int length, width, start;  // start column in a field from column 23
  } cases[] = {{25, 35, 26}, {34, 35, 23}, {35, 35, 23}, {40, 35, 23}, {31, 35, 23}, {1, 35, 38}};
  for (const Case& c : cases) {
    machine::ClearScreen();
    std::string text(static_cast<size_t>(c.length), 'T');
    CenterText(text, 2, 23, 35);
    std::string row = RowText(2);
    // find counts from 0 and columns from 1. If no T is found, the sum wraps to 0 and the check
    // fails.
    EXPECT_EQ(row.find('T') + 1, static_cast<size_t>(c.start)) << c.length;
    EXPECT_EQ(std::count(row.begin(), row.end(), 'T'), std::min(c.length, 35)) << c.length;
  }
}

TEST_F(BoxesTest, ShrinkBoxStepsInwardOncePerTickAndLeavesABlankScreen) {
  machine::ClearScreen();
  ShrinkBox(1, 1, 25, 80, 2);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, ' ')) << row;
  // 40 frames, one key poll and one tick each.
  const int64_t noon = 12LL * 3600'000'000;
  // The first poll ends 4000 microseconds after the noon start. The first frame lasts to the next
  // tick and the other 39 take one more each.
  EXPECT_EQ(Host().ElapsedMicros(),
            machine::TickBoundaryMicros(machine::NextTickAfter(noon + 4000) + 39) - noon);
}

TEST_F(BoxesTest, AKeyStopsTheShrinkWithItsFrameShownAndIsTakenAway) {
  Install(WithKeys("@0.1 x"));
  ShrinkBox(1, 1, 25, 80, 2);
  // The second frame (f = 0.975: 24 x 78 at row 2, column 2) or a later one stays.
  int framed_rows = 0;
  // Counts rows holding a side piece of the double frame; a shrink that ran to its end would leave
  // none.
  for (int row = 1; row <= 25; ++row) framed_rows += RowText(row).find('\xBA') != std::string::npos;
  EXPECT_GT(framed_rows, 0);
  EXPECT_EQ(PollKey(), 0);
}

TEST_F(BoxesTest, SecondFrameOfTheShrink) {
  // A key due just after the first tick stops the shrink at its second frame.
  const int64_t noon = 12LL * 3600'000'000;
  // One microsecond past the first tick: too late for the first frame's poll, in time for the
  // second's.
  int64_t due = machine::TickBoundaryMicros(machine::NextTickAfter(noon + 4000)) - noon + 1;
  Install(WithKeys("@" + std::to_string(due / 1e6) + " x"));
  ShrinkBox(1, 1, 25, 80, 2);
  EXPECT_EQ(CellAt(2, 2).ch, 0xC9);
  // 24 rows by 78 columns from row 2, column 2 end at row 25, column 79.
  EXPECT_EQ(CellAt(25, 79).ch, 0xBC);
  EXPECT_EQ(CellAt(1, 1).ch, ' ');
}

class KeysTest : public test::HeadlessTest {};

TEST_F(KeysTest, CodesAndAliases) {
  struct Case {
    const char* key;
    int16_t poll, read;
  } cases[] = {{"q", 113, 81},      {"Q", 81, 81},      {"Up", -72, -72}, {"PgDn", -81, -81},
               {"+", 43, -81},      {"=", 61, -81},     {"-", 45, -73},   {"_", 95, -73},
               {"/", 47, 27},       {"F1", -59, -59},   {"F8", -66, -66}, {"Enter", 13, 13},
               {"Alt-T", -20, -20}, {"Backspace", 8, 8}};
  for (const Case& c : cases) {
    // The key is typed twice because PollKey takes the first one off the queue; ReadKey then needs
    // its own.
    Install(WithKeys(std::string(c.key) + " " + c.key));
    EXPECT_EQ(PollKey(), c.poll) << c.key;
    int16_t key = 0;
    ReadKey(key);
    EXPECT_EQ(key, c.read) << c.key;
    EXPECT_EQ(PollKey(), 0);
  }
}

// Every scripted key name gives the key text the PC keyboard queue holds for
// that key: ordinary keys their character, extended keys zero and the scan
// code (the letters' scan codes run along the rows Q to P, A to L, Z to M).
TEST_F(KeysTest, ScriptedKeyNamesGiveThePcKeyTexts) {
  std::vector<std::pair<std::string, int16_t>> cases = {
      {"Esc", 27},   {"Enter", 13}, {"Tab", 9},    {"Backspace", 8}, {"Space", 32}, {"At", 64},
      {"Up", -72},   {"Down", -80}, {"Left", -75}, {"Right", -77},   {"Home", -71}, {"End", -79},
      {"PgUp", -73}, {"PgDn", -81}, {"Ins", -82},  {"Del", -83},     {"F1", -59},   {"F2", -60},
      {"F3", -61},   {"F4", -62},   {"F5", -63},   {"F6", -64},      {"F7", -65},   {"F8", -66},
      {"F9", -67},   {"F10", -68}};
  // The number is the scan code of the row's first letter, and the rest count up from it: T is
  // fifth in its row, so 16 + 4 gives -20.
  const std::pair<std::string, int> rows[] = {
      {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  for (const auto& [letters, first] : rows) {
    for (size_t i = 0; i < letters.size(); ++i) {
      cases.push_back(
          {std::string("Alt-") + letters[i], static_cast<int16_t>(-(first + static_cast<int>(i)))});
    }
  }
  // 26 named keys and 26 letters; a letter missing from a row would otherwise go unnoticed.
  ASSERT_EQ(cases.size(), 26u + 26u);
  std::string script;
  for (const auto& c : cases) script += c.first + " ";
  Install(WithKeys(script));
  for (const auto& c : cases) EXPECT_EQ(PollKey(), c.second) << c.first;
  EXPECT_EQ(PollKey(), 0);
}

TEST_F(KeysTest, KeysComeOutInTheOrderTypedAndWaitForKeyUpperCases) {
  Install(WithKeys("a b y F1"));
  EXPECT_EQ(PollKey(), 'a');
  EXPECT_EQ(PollKey(), 'b');
  // PollKey leaves letters as typed, while WaitForKey turns y into Y.
  EXPECT_EQ(WaitForKey(), "Y");
  // The length is given because the text starts with a zero byte, which would otherwise end the
  // string at once. 0x3B is 59, the scan code of F1.
  EXPECT_EQ(WaitForKey(), std::string("\0\x3B", 2));
}

TEST_F(KeysTest, ThePacePeriodRoundsHalvesToEven) {
  hosts::headless::HeadlessOptions options;
  options.pace = 128;  // 7812.5 microseconds
  Install(options);
  PollKey();
  // 7812.5 lies midway, and the even neighbour is 7812; rounding halves up would give 7813.
  EXPECT_EQ(Host().ElapsedMicros(), 7812);
}

TEST_F(KeysTest, EveryPollMovesTheClockByThePacePeriod) {
  hosts::headless::HeadlessOptions options;
  options.pace = 1000;
  Install(options);
  // No keys are scripted, so polls of an empty queue move the clock too: five polls of 1000
  // microseconds.
  for (int i = 0; i < 5; ++i) PollKey();
  EXPECT_EQ(Host().ElapsedMicros(), 5000);
}

}  // namespace
}  // namespace glw
