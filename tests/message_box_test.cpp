// The message box: where its lines go (centred each, or as a block), the
// yes/no prompt and its buzz, the any-key wait, a window close during the
// question, and the short-cut list that the options menu shows with it.
#include "program/ui/message_box.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "program/control/options_menu.h"
#include "program/control/settings.h"
#include "program/ui/keys.h"

namespace glw {
namespace {

using test::Display;
using test::Repeat;
using test::Row;

// The framed, otherwise empty 25-row screen of a message box, with texts
// placed at (row, column) and the bottom row given.
std::string ExpectedBox(const std::vector<std::tuple<int, int, std::string>>& texts,
                        const std::string& bottom) {
  // All rows begin with side bars; then rows 1 and 24 become the frame's top and bottom, and row
  // 25, below the frame, takes the any-key prompt or stays blank.
  std::vector<std::string> rows(25, Row({{1, "\xBA"}, {80, "\xBA"}}));
  rows[0] = "\xC9" + Repeat(78, 205) + "\xBB";
  rows[23] = "\xC8" + Repeat(78, 205) + "\xBC";
  rows[24] = Row({{1, bottom}});
  for (const auto& [row, column, text] : texts) {
    rows[static_cast<size_t>(row - 1)].replace(static_cast<size_t>(column - 1), text.size(), text);
  }
  std::string screen;
  for (const std::string& r : rows) screen += r + "\n";
  return screen;
}

class MessageBoxTest : public test::DialogTest {};

TEST_F(MessageBoxTest, LinesAreCentredOrSetAsABlock) {
  // The outer blanks are part of the text: the question starts at column 23, its bracket at 24,
  // and the answer lands in column 56, as a capital even when typed small.
  const std::string yes_no = " (Press Y for YES, or N for NO)? ";
  const std::string any_key = "Press any key to continue...";
  // Mode 1 waits for a key and answers 1, even for Esc; mode 2 answers 1 for Y and 2 for N and
  // buzzes at other keys. Up to three lines start on row 12 and are centred singly: 13 characters
  // begin at (78 - 13) / 2 = 32, rounded down. The six and seven lines start on row 10 and share a
  // left edge: the widest measured piece, 17 characters in the six-line case, gives (80 - 17) / 2
  // = 31.5, rounded up to 32. One empty row precedes the question.
  struct Case {
    const char* name;
    std::string message;
    int mode;
    const char* keys;
    int answer;
    std::vector<std::tuple<int, int, std::string>> texts;
    std::string bottom;
    size_t buzzes;
  } cases[] = {
      {"one line", "Just one line", 1, "F1", 1, {{12, 32, "Just one line"}}, any_key, 0},
      {"two lines",
       "First line|Second line",
       1,
       "q",
       1,
       {{12, 34, "First line"}, {13, 33, "Second line"}},
       any_key,
       0},
      {"three lines asked",
       "Are you SURE you want to unload|GLIMWEFT(tm)|from memory",
       2,
       "x n",
       2,
       {{12, 23, "Are you SURE you want to unload"},
        {13, 33, "GLIMWEFT(tm)"},
        {14, 33, "from memory"},
        {16, 23, yes_no + "N"}},
       "",
       1},
      {"an empty piece",
       "Above||Below",
       2,
       "y",
       1,
       {{12, 36, "Above"}, {14, 36, "Below"}, {16, 23, yes_no + "Y"}},
       "",
       0},
      {"six lines as a block",
       "Alpha|Bravo Charlie|Delta||Echo Foxtrot Golf|the last piece is never measured",
       2,
       "Enter F2 Y",
       1,
       {{10, 32, "Alpha"},
        {11, 32, "Bravo Charlie"},
        {12, 32, "Delta"},
        {14, 32, "Echo Foxtrot Golf"},
        {15, 32, "the last piece is never measured"},
        {17, 23, yes_no + "Y"}},
       "",
       2},
      {"seven lines as a block",
       "Top|" + std::string(53, '-') + "|a|b|c|d|e",
       1,
       "Esc",
       1,
       {{10, 14, "Top"},
        {11, 14, std::string(53, '-')},
        {12, 14, "a"},
        {13, 14, "b"},
        {14, 14, "c"},
        {15, 14, "d"},
        {16, 14, "e"}},
       any_key,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys, Display::kColor);
    // Zero is neither answer, so a call that leaves it unset fails.
    int answer = 0;
    AskYesNo(c.message, c.mode, answer);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(ScreenDump(), ExpectedBox(c.texts, c.bottom));
    const std::vector<std::pair<int, int>> buzzes(c.buzzes, {100, 5});
    EXPECT_EQ(Tones(), buzzes);
    EXPECT_EQ(PollKey(), 0) << "the box takes exactly the keys it needs";
  }
}

TEST_F(MessageBoxTest, MeasureLinesCountsSeparatorsAndMeasuresTheEndedPieces) {
  // The count is of separators, not lines, so plain text gives 0. What follows the last separator
  // is not measured: ab|cdefgh gives 2, not 6. Where the ended pieces have no width at all, the
  // length of the whole text is expected, separators included: abc gives 3, | gives 1 and ||xyz
  // gives 5.
  struct Case {
    const char* text;
    int count, widest;
  } cases[] = {{"", 0, 0},          {"abc", 0, 3}, {"ab|cde|f", 2, 3},
               {"ab|cdefgh", 1, 2}, {"|", 1, 1},   {"||xyz", 2, 5}};
  for (const Case& c : cases) {
    // Starting from -1 shows that both results are written, even for an empty text.
    int count = -1, widest = -1;
    MeasureLines(c.text, '|', count, widest);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(widest, c.widest) << c.text;
  }
}

TEST_F(MessageBoxTest, AWindowCloseAnswersNoWithoutABuzz) {
  Start("", Display::kColor);
  // With no keys in the script, the close is what ends the question, and the N is still written as
  // if it had been typed. The close stays in force for the second call, which answers 1 as it
  // would after a key.
  Probe().quit_at_micros = 0;
  int answer = 0;
  AskYesNo("Are you SURE?", 2, answer);
  EXPECT_EQ(answer, 2);
  EXPECT_TRUE(Tones().empty());
  EXPECT_EQ(RowText(14).substr(22, 34), " (Press Y for YES, or N for NO)? N");
  AskYesNo("Still there?", 1, answer);  // the any-key wait ends too
  EXPECT_EQ(answer, 1);
}

TEST_F(MessageBoxTest, ShortCutListShowsTheCurrentSettings) {
  const std::string title = "         GLIMWEFT(tm) -- SHORT CUT LIST";
  // Tale Fade reads on for -1 and off for 0; Rainbow Scent reads on for a ColorRange of 15 and off
  // for 7. The monochrome list leaves out the F4 line, so it has ten lines instead of eleven.
  struct Case {
    Display display;
    int16_t tale_fade, color_range;
    std::vector<std::string> lines;
  } cases[] = {
      {Display::kColor,
       -1,
       15,
       {title, std::string(53, '-'), "F2 = Change Your Character (\xDB)", "F3 = Tale Fade (on)",
        "F4 = Rainbow Scent (on)", "F7 = Wipe Out", "F8 = Pick Your Pattern", "",
        "Slowdown constant is (30)", "+ = Speed Up", "- = Slow Down"}},
      {Display::kColor,
       0,
       7,
       {title, std::string(53, '-'), "F2 = Change Your Character (\xDB)", "F3 = Tale Fade (off)",
        "F4 = Rainbow Scent (off)", "F7 = Wipe Out", "F8 = Pick Your Pattern", "",
        "Slowdown constant is (30)", "+ = Speed Up", "- = Slow Down"}},
      {Display::kMonochrome,
       -1,
       15,
       {title, std::string(53, '-'), "F2 = Change Your Character (\xDB)", "F3 = Tale Fade (on)",
        "F7 = Wipe Out", "F8 = Pick Your Pattern", "", "Slowdown constant is (30)", "+ = Speed Up",
        "- = Slow Down"}},
  };
  for (const auto& c : cases) {
    Start("F5", c.display);
    g_settings.TaleFade = c.tale_fade;
    g_settings.ColorRange = c.color_range;
    g_settings.Slowdown = 30;
    g_settings.CharacterIndex = 2;
    g_settings.MenuForeground = 7;
    // The colour cases use background 4, so the last check can tell a clear in the menu colours
    // from one in black.
    g_settings.MenuBackground = c.display == Display::kColor ? 4 : 0;
    ShowShortCuts();
    // Ten or eleven lines: a block from row 8 whose left edge centres the dashes.
    std::vector<std::tuple<int, int, std::string>> texts;
    // Eleven lines take rows 8 to 18. The 53 dashes are the widest line, and (80 - 53) / 2 = 13.5
    // rounds up to column 14.
    for (size_t i = 0; i < c.lines.size(); ++i)
      texts.emplace_back(8 + static_cast<int>(i), 14, c.lines[i]);
    EXPECT_EQ(ScreenDump(), ExpectedBox(texts, "Press any key to continue..."));
    EXPECT_EQ(PollKey(), 0);
    EXPECT_EQ(machine::CellAt(2, 2).bg, g_settings.MenuBackground) << "cleared in menu colours";
  }
}

}  // namespace
}  // namespace glw
