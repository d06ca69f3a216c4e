// The entry form: its layout with the time-out field, every editing key,
// the error tone, the blinking cursor and the values it hands back.
#include "program/ui/entry_form.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "program/ui/keys.h"

namespace glw {
namespace {

using test::Display;
using test::Repeat;
using test::Row;

// 33 characters. The label column is 46 wide, so 13 dots follow, and the value starts at column 3
// + 46 = 49.
const std::string kLabel = "Number of seconds for TSR timeout";
const std::string kFiller = "\xB0";

class EntryFormTest : public test::DialogTest {};

std::string Times(int count, const std::string& text) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

TEST_F(EntryFormTest, OneFieldLayoutAndWhatStaysAfterwards) {
  Start("Esc", Display::kColor);
  // The first key poll comes when the form is drawn but before Esc is taken, so the copy shows the
  // waiting form.
  Probe().snapshot_at_micros = 0;
  std::vector<std::string> values = {"600"};
  EntryForm("GLIMWEFT(tm) 2.1c form title", "Seconds", 1, {kLabel}, values);
  EXPECT_EQ(values[0], "600");

  ASSERT_TRUE(Probe().snapshot.has_value());
  const machine::ScreenState& form = *Probe().snapshot;
  // Every row starts as a blank line between the two side borders. The later replacements put in
  // exactly as many characters as they take out, so each row stays 80 long. Their offsets count
  // from 0: offset 2 is column 3.
  std::vector<std::string> expected(25, Row({{1, "\xBA"}, {80, "\xBA"}}));
  expected[0] = "\xC9" + Repeat(78, 205) + "\xBB";
  expected[23] = "\xC8" + Repeat(78, 205) + "\xBC";
  expected[24] = std::string(80, ' ');
  expected[1].replace(2, 28, "GLIMWEFT(tm) 2.1c form title");
  expected[3].replace(37, 7, "Seconds");  // 41 - 7 / 2 = 37.5, to the even 38
  // The value field holds 30 characters: 600 and 27 fillers, from column 49 to 78.
  const std::string field_row = kLabel + std::string(13, '.') + "600" + Repeat(27, 176);
  expected[5].replace(2, field_row.size(), field_row);
  expected[21].replace(29, 20, "Press ESC when done.");
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(RowOf(form, r), expected[static_cast<size_t>(r - 1)]) << "row " << r;
  }
  EXPECT_FALSE(form.cursor_visible);

  // Finished: the subtitle and the help line are gone, the field stays.
  expected[3] = Row({{1, "\xBA"}, {80, "\xBA"}});
  // The other expected rows are reused unchanged, which also shows that the finished form leaves
  // its frame, title and field on the screen.
  expected[21] = expected[3];
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(RowText(r), expected[static_cast<size_t>(r - 1)]) << "row " << r;
  }
  // The form hides the cursor while it waits, so it has to show it again and park it at the start
  // of the bottom row for whatever writes next.
  EXPECT_TRUE(machine::g_screen.cursor_visible);
  EXPECT_EQ(machine::g_screen.cursor_row, 25);
  EXPECT_EQ(machine::g_screen.cursor_col, 1);
}

TEST_F(EntryFormTest, HelpLineAndLongTitlesWithSeveralFields) {
  Start("Esc", Display::kColor);
  Probe().snapshot_at_micros = 0;
  std::vector<std::string> values = {"1", "2"};
  const std::string long_text(80, 'T');
  EntryForm(long_text, long_text, 2, {std::string(50, 'L'), "Short"}, values);
  const machine::ScreenState& form = *Probe().snapshot;
  // Titles are cut to 76 characters, columns 3 to 78, which leaves a blank before the right
  // border.
  EXPECT_EQ(RowOf(form, 2), Row({{1, "\xBA"}, {3, std::string(76, 'T')}, {80, "\xBA"}}));
  EXPECT_EQ(RowOf(form, 4), Row({{1, "\xBA"}, {3, std::string(76, 'T')}, {80, "\xBA"}}));
  // A label is cut to 45 characters so that at least one dot separates it from the value; a short
  // one is filled up with dots to the same 46.
  EXPECT_EQ(RowOf(form, 6).substr(2, 46), std::string(45, 'L') + ".");
  EXPECT_EQ(RowOf(form, 7).substr(2, 46), "Short" + std::string(41, '.'));
  EXPECT_EQ(RowOf(form, 22),
            Row({{1, "\xBA"},
                 {10, "Press RETURN to move to the next field.  Press ESC when done."},
                 {80, "\xBA"}}));
}

// Values come back trimmed and in capitals. The field has 30 positions: from the first, Left
// sounds a tone, 29 of the 30 Rights move and the last sounds another, so z lands at position 30.
// With 29 letters, End goes to position 30 and b fills it; c and Right then each sound a tone.
TEST_F(EntryFormTest, EditingKeysAndReturnedValues) {
  const std::string a29(29, 'A');
  struct Case {
    const char* name;
    std::vector<std::string> values;
    std::string keys;
    std::vector<std::string> result;
    size_t tones;
  } cases[] = {
      {"Esc keeps the value", {"600"}, "Esc", {"600"}, 0},
      {"typed into an empty field", {""}, "a b c Enter", {"ABC"}, 0},
      {"overtype", {"600"}, "1 2 Esc", {"120"}, 0},
      {"no aliases in the form", {""}, "+ - / _ = Esc", {"+-/_="}, 0},
      {"Backspace at the first column", {"600"}, "Backspace Esc", {"600"}, 1},
      {"Backspace leaves a hole", {"600"}, "Right Right Backspace Esc", {"6 0"}, 0},
      {"Backspace moves one left", {"600"}, "Right Right Backspace x Esc", {"6X0"}, 0},
      {"End goes past the text", {"120"}, "End x Esc", {"120X"}, 0},
      {"End again on the only field", {"120"}, "End End x Esc", {"120X"}, 0},
      {"End again goes to the last field",
       {"12", "", "4567"},
       "End End x Esc",
       {"12", "", "4567X"},
       0},
      {"trimmed on entry", {"  7 "}, "End y Esc", {"7Y"}, 0},
      {"typing past the last position", {a29}, "End b c Right Esc", {a29 + "B"}, 2},
      {"Left and Right stop at the edges",
       {"600"},
       "Left" + Times(30, " Right") + " z Esc",
       {"600" + std::string(26, ' ') + "Z"},
       2},
      {"Home goes to the first column", {"600"}, "Right Right Home x Esc", {"X00"}, 0},
      {"Home on the first field's first column", {"600"}, "Home Esc", {"600"}, 1},
      {"Home goes to the first field", {"a", "b"}, "Down Right Home Home x Esc", {"X", "B"}, 0},
      {"Up from the first field wraps", {"a", "b", "c"}, "Up x Esc", {"A", "B", "X"}, 0},
      {"Down from the last field wraps",
       {"a", "b", "c"},
       "Down Down Down x Esc",
       {"X", "B", "C"},
       0},
      {"Tab and Enter move on", {"a", "b", "c"}, "Tab x Enter y Enter", {"A", "X", "Y"}, 0},
      {"Tab from the last field wraps", {"a", "b"}, "Tab Tab x Esc", {"X", "B"}, 0},
      {"keys without a use", {"600"}, "F5 Del \xC3\xA9 PgUp Esc", {"600"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh program for each case keeps tones and unread keys of one case out of the next.
    Start(c.keys, Display::kColor);
    std::vector<std::string> values = c.values;
    std::vector<std::string> labels(values.size(), "Label");
    EntryForm("Title", "Subtitle", static_cast<int>(values.size()), labels, values);
    EXPECT_EQ(values, c.result);
    // The round brackets ask for c.tones copies of one pair, so each error must be a tone of 2000
    // Hz for one tick.
    const std::vector<std::pair<int, int>> tones(c.tones, {2000, 1});
    EXPECT_EQ(Tones(), tones);
    EXPECT_EQ(PollKey(), 0) << "the form takes every key up to its end";
  }
}

TEST_F(EntryFormTest, LeavingAFieldTurnsItsFillerIntoBlanks) {
  Start("Tab Esc", Display::kColor);
  std::vector<std::string> values = {"600", "1"};
  EntryForm("Title", "Subtitle", 2, {"One", "Two"}, values);
  // The 31 characters are the 30 positions of the field and the blank column 79 after it. Tab left
  // the first field, which clears its filler; the second was ended with Esc and keeps its 29
  // fillers.
  EXPECT_EQ(RowText(6).substr(48, 31), "600" + std::string(28, ' '));
  EXPECT_EQ(RowText(7).substr(48, 31), "1" + Repeat(29, 176) + " ");
}

TEST_F(EntryFormTest, FieldsBeyondTheScreenAreNeitherShownNorChanged) {
  Start("Up x Esc", Display::kColor);
  // The blanks around v tell the two groups apart: a field that was shown comes back as V, one
  // that was not keeps its text untouched. Fields start at row 6, so the 17th is in row 22 and the
  // 18th would fall on row 23.
  std::vector<std::string> values(18, " v ");
  std::vector<std::string> labels(18, "Label");
  EntryForm("Title", "Subtitle", 18, labels, values);
  EXPECT_EQ(values[16], "X") << "Up wraps to the 17th field, the last one shown";
  EXPECT_EQ(values[17], " v ");
  EXPECT_EQ(values[0], "V");
  EXPECT_EQ(RowText(21).substr(2, 5), "Label");
  EXPECT_EQ(RowText(22), Row({{1, "\xBA"}, {80, "\xBA"}}))
      << "the 17th field shares its row with the help line, which goes at the end";
}

TEST_F(EntryFormTest, CursorBlinksInTwoFifthsOfASecondAndStopsPastTheEnd) {
  Start("@1 Esc", Display::kColor);
  // Column 49 holds the first character of the value, where the cursor stands after the start. The
  // probe adds a sample only when the character changes, so samples must alternate between the
  // cursor and the 6.
  Probe().watched_cell = {6, 49};
  std::vector<std::string> values = {"600"};
  EntryForm("Title", "Subtitle", 1, {kLabel}, values);
  const auto& samples = Probe().watched;
  ASSERT_GE(samples.size(), 5u);
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].ch, i % 2 == 0 ? '_' : '6') << i;
    if (i > 0) {
      int64_t half = samples[i].at_micros - samples[i - 1].at_micros;
      // Half of a 0.4-second blink is 200 ms. The range allows for changes being noticed only at a
      // wait.
      EXPECT_GE(half, 195'000) << i;
      EXPECT_LE(half, 215'000) << i;
    }
  }
  EXPECT_EQ(machine::CellAt(6, 49).ch, '6');

  Start("End b @1 Esc", Display::kColor);
  // Column 78 is position 30, the last of the field. Once b is typed there the cursor is past the
  // end and must not be drawn over b or in the column after it.
  Probe().watched_cell = {6, 78};
  values = {std::string(29, 'A')};
  EntryForm("Title", "Subtitle", 1, {kLabel}, values);
  for (const auto& sample : Probe().watched) EXPECT_NE(sample.ch, '_');
  // The screen keeps the small letter as typed; capitals appear only in the returned values.
  EXPECT_EQ(machine::CellAt(6, 78).ch, 'b');
  EXPECT_EQ(machine::CellAt(6, 79).ch, ' ');
}

// LastNonBlank gives a position counted from 1, so 0 means that the text is empty or all blank.
TEST(EntryFormHelpersTest, LastNonBlankAndTranslateChars) {
  struct Case {
    const char* text;
    int last;
  } cases[] = {{"", 0}, {"   ", 0}, {"a", 1}, {"ab  ", 2}, {"  c", 3}};
  for (const Case& c : cases) EXPECT_EQ(LastNonBlank(c.text), c.last) << c.text;
  // The literal is split because b and c are hexadecimal digits and would otherwise be read as
  // part of the \xB0 before them.
  std::string text =
      "a\xB0"
      "b\xB0"
      "c";
  // The two lists pair up by position: the filler becomes a blank and c becomes C, while a and b
  // are not listed and stay.
  TranslateChars(text,
                 "\xB0"
                 "c",
                 " C");
  EXPECT_EQ(text, "a b C");
}

}  // namespace
}  // namespace glw
