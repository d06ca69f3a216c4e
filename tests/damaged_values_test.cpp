// Values that no menu produces but a damaged settings file can hold: colours
// beyond 0 to 15 reach the screen by their low bits, colour ranges without
// an acceptable colour fall back to Rainbow Scent, and sizes, speeds and
// indexes wrap or are ignored without undefined behaviour.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "machine/random.h"
#include "machine/screen.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/display/drawing_state.h"
#include "program/display/greeting_cards.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using machine::g_screen;
using test::HeadlessTest;

class DamagedValuesTest : public HeadlessTest {};

// The foreground keeps four bits and the background three, also for negative values in two's
// complement: 300 is 0x12C and gives 12, 8 as a background gives 0, and -9 ends in the bits 111
// and gives 7.
TEST_F(DamagedValuesTest, TextColoursTakeTheirLowBits) {
  struct Case {
    int foreground, background;
    uint8_t fg, bg;
  };
  const Case cases[] = {{7, 0, 7, 0},      {16, 8, 0, 0},         {0x1F, 9, 15, 1}, {-1, -1, 15, 7},
                        {255, 255, 15, 7}, {-32768, 32767, 0, 7}, {300, -9, 12, 7}};
  for (const Case& c : cases) {
    machine::SetColor(c.foreground, c.background);
    machine::SetCursor(3, 4);
    machine::WriteChar('X');
    const machine::Cell& cell = machine::CellAt(3, 4);
    EXPECT_EQ(cell.fg, c.fg) << c.foreground;
    EXPECT_EQ(cell.bg, c.bg) << c.background;
  }
}

// Each drawing call has to reduce the colour itself, so the fill, the line's end point, the single
// point and the current colour are checked separately. 0x7F gives 15 and 256 gives 0.
TEST_F(DamagedValuesTest, PixelColoursTakeTheirLowBits) {
  machine::EnterGraphicsScreen();
  const std::vector<std::pair<int, uint8_t>> cases = {{17, 1}, {0x7F, 15}, {32767, 15}, {256, 0}};
  for (auto [color, attribute] : cases) {
    machine::FillRect(10, 10, 12, 12, color);
    EXPECT_EQ(machine::PixelAt(11, 11), attribute) << color;
    machine::DrawLine(0, 0, 5, 3, color);
    EXPECT_EQ(machine::PixelAt(5, 3), attribute) << color;
    machine::PlotPoint(100, 100, color);
    EXPECT_EQ(machine::PixelAt(100, 100), attribute) << color;
    machine::SetColor(color);
    EXPECT_EQ(g_screen.fg, attribute) << color;
  }
  // The palette index is reduced in the same way: 0x13 addresses entry 3. The loop shows that no
  // other entry was touched.
  machine::SetPaletteEntry(0x13, 63);
  EXPECT_EQ(g_screen.palette[3], 63u);
  for (int i = 0; i < 16; ++i) {
    if (i != 3) {
      EXPECT_EQ(g_screen.palette[i], machine::kDefaultPalette[i]) << i;
    }
  }
}

// A colour range that cannot give an acceptable colour draws as range 15 for
// that call; the stored range is kept.
TEST_F(DamagedValuesTest, ColourRangeWithoutAColourUsesFifteen) {
  // With ColorDisplay at 0 the colour is fixed at 7 and no range is used, so the colour path must
  // be switched on first.
  g_shared.ColorDisplay = -1;
  struct Case {
    int16_t range, background;
  };
  // Ranges of 0 and below hold no colour from 1 up. Range 1 holds only colour 1, which the last
  // case rules out by making it the background.
  for (Case c : {Case{0, 0}, Case{-1, 0}, Case{-5, 3}, Case{-32768, 0}, Case{1, 1}}) {
    g_settings.ColorRange = c.range;
    g_settings.Background = c.background;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      PickDrawColor();  // must return: each call loops until it finds a colour
      int f = g_settings.Foreground;
      ASSERT_TRUE(f >= 1 && f <= 15 && f != 8 && f != c.background)
          << "range " << c.range << " gave " << f;
      EXPECT_EQ(g_screen.fg, f);
      seen.insert(f);
    }
    EXPECT_EQ(g_settings.ColorRange, c.range);
    // Of the colours 1 to 15, 8 is never accepted, which leaves 14. A background of 3 or 1 takes
    // away one more and leaves 13. The 2000 draws are there so that each remaining colour turns
    // up.
    EXPECT_EQ(seen.size(), c.background == 0 ? 14u : 13u) << "range " << c.range;
    EXPECT_TRUE(seen.count(15)) << "range " << c.range;
  }
}

TEST_F(DamagedValuesTest, OtherColourRangesDrawAsGiven) {
  g_shared.ColorDisplay = -1;
  struct Case {
    int16_t range, background;
    int highest;  // the largest colour the range can give
  };
  // Range 8 tops out at 7 because 8 itself is refused. Range 40 keeps the full number in
  // Foreground while the screen gets the low four bits, so 40 is stored as 40 and drawn as 8. The
  // refusal of 8 looks at the full number, not at the reduced one.
  for (Case c : {Case{1, 0, 1}, Case{2, 1, 2}, Case{7, 0, 7}, Case{8, 0, 7}, Case{40, 0, 40}}) {
    g_settings.ColorRange = c.range;
    g_settings.Background = c.background;
    int largest = 0;
    for (int i = 0; i < 3000; ++i) {
      PickDrawColor();
      int f = g_settings.Foreground;
      ASSERT_TRUE(f >= 1 && f <= c.highest && f != 8 && f != c.background) << f;
      EXPECT_EQ(g_screen.fg, f & 15);
      largest = std::max(largest, f);
    }
    EXPECT_EQ(largest, c.highest) << "range " << c.range;
  }
}

TEST_F(DamagedValuesTest, CharacterIndexOutsideTheSetsGivesCodeZero) {
  // The sets have indexes 0 to 9, so 10 is the first one outside. The result is still one
  // character long, which callers can write as a cell.
  for (int16_t index : {int16_t{10}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    g_settings.CharacterIndex = index;
    uint32_t seed = machine::g_random.RandomSeed;
    EXPECT_EQ(CharacterString(), std::string(1, '\0')) << index;
    EXPECT_EQ(machine::g_random.RandomSeed, seed) << "a fixed code takes no draw";
  }
}

TEST_F(DamagedValuesTest, GreetingIndexOutsideTheMessagesGivesEmptyText) {
  for (int index : {9, 10, -1, 32767, -32768}) EXPECT_EQ(GreetingText(index), "") << index;
}

// Speed changes are 16-bit sums that wrap; the limits are looked at before
// the sum, as on the original.
TEST_F(DamagedValuesTest, SpeedChangesWrapInSixteenBits) {
  struct Case {
    int16_t slowdown, step;
    bool slow_down;
    int16_t after;
  };
  // 19999 is below the limit of 20000, so the step is added: 52766 - 65536 = -12770. Going the
  // other way, 1 + 32768 = 32769 wraps to -32767. Values already at or beyond a limit, such as
  // 20000 when slowing or -5 when speeding up, stay as they are whatever the step.
  const Case cases[] = {
      {19999, 32767, true, -12770}, {-32768, -1, true, 32767},  {32767, 1, true, 32767},
      {1, -32768, false, -32767},   {32767, -32768, false, -1}, {-5, 10, false, -5},
      {20000, 10, true, 20000},     {0, 10, false, 0},
  };
  for (const Case& c : cases) {
    g_settings.Slowdown = c.slowdown;
    g_settings.SlowdownStep = c.step;
    c.slow_down ? SlowDown() : SpeedUp();
    EXPECT_EQ(g_settings.Slowdown, c.after)
        << c.slowdown << (c.slow_down ? " + " : " - ") << c.step;
  }
}

TEST_F(DamagedValuesTest, PatternNumberOutsideTheCatalogueDrawsNothing) {
  for (int16_t number : {int16_t{0}, int16_t{21}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    // A new host for each number restarts the step count, so the check for 50 below holds in every
    // round.
    Install(hosts::headless::HeadlessOptions{});
    g_settings.PatternNumber = number;
    uint32_t seed = machine::g_random.RandomSeed;
    for (int i = 0; i < 50; ++i) PatternStep();
    // An unchanged seed shows that no pattern code took a random number; the steps themselves are
    // still counted by the host.
    EXPECT_EQ(machine::g_random.RandomSeed, seed) << number;
    EXPECT_EQ(Host().PatternSteps(), 50);
    EXPECT_EQ(g_drawing.BannerStage, 1) << "the banner still advances";
  }
}

TEST_F(DamagedValuesTest, LargestSlowdownWaitsOnTheVirtualClock) {
  g_settings.Slowdown = 32767;
  int64_t before = Host().ElapsedMicros();
  PatternStep();
  // The delay is 20 microseconds a repetition, here 655340 in total. The product is far beyond 16
  // bits, so it is formed in 64.
  EXPECT_EQ(Host().ElapsedMicros() - before, int64_t{32767} * 20);
}

// Any 274 bytes decode to a record that encodes back to the same bytes.
TEST(SettingsBytesTest, EveryRecordRoundTrips) {
  // Resetting the generator makes the 200 records the same on every run, so a failing round number
  // can be repeated.
  machine::g_random = machine::RandomState{};
  for (int round = 0; round < 200; ++round) {
    SettingsBytes bytes{};
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(machine::NextRandom() * 256);
    // The fills replace the random bytes of the first two rounds. They give 16-bit fields of -1
    // and of 0x8080, which is -32640, to cover sign handling in both bytes.
    if (round == 0) bytes.fill(0xFF);
    if (round == 1) bytes.fill(0x80);
    EXPECT_EQ(EncodeSettings(DecodeSettings(bytes)), bytes) << round;
  }
  // Fields are stored low byte first: 00 80 reads as 0x8000 and FF 7F as 0x7FFF, the two ends of
  // the signed 16-bit range.
  SettingsBytes extremes{};
  extremes[0] = 0x00;
  extremes[1] = 0x80;  // PatternNumber -32768
  extremes[18] = 0xFF;
  extremes[19] = 0x7F;  // Slowdown 32767
  SettingsRecord record = DecodeSettings(extremes);
  EXPECT_EQ(record.PatternNumber, -32768);
  EXPECT_EQ(record.Slowdown, 32767);
}

}  // namespace
}  // namespace glw
