// The menu page: its exact layout for one and two columns and for several
// pages on the 25-row text screen and the 30-row graphics screen, the keys
// it takes and rejects, the running header clock and the blinking prompt;
// then the colour chooser and the pattern picker, which are built on it.
#include <gtest/gtest.h>

#include <cstring>

#include "common/text.h"
#include "dialog_fixture.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/display/greeting_cards.h"
#include "program/ui/colors.h"
#include "program/ui/keys.h"
#include "program/ui/menu.h"

namespace glw {
namespace {

using test::Display;
using test::Repeat;
using test::Row;

// Its 54 characters are written from column 3, and the blink test reads back exactly that width,
// so a change of wording also means changing the 54 there.
constexpr const char* kPrompt = "Please choose an item, or press ESC to exit this menu:";
constexpr int64_t kSecond = 1'000'000;
// Microseconds since midnight. 12 * 3600 is still an int; kSecond then widens the product,
// 43,200,000,000, to 64 bits.
constexpr int64_t kNoon = 12 * 3600 * kSecond;

// The number in each text is its zero-based position in the whole list, so the text alone tells
// which item a label stands beside, even on a second page.
std::vector<std::string> Items(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

// Row and column count from 1; ExpectedPage takes one off when it indexes the strings.
struct PlacedItem {
  int row, column;
  std::string text;
};

// The whole screen a menu page shows, built piece by piece.
std::vector<std::string> ExpectedPage(int rows, const std::string& title_at_26,
                                      const std::string& clock,
                                      const std::vector<PlacedItem>& items,
                                      const std::string& notice) {
  // Every row starts as 80 blanks and the last one stays so: the frame ends on row rows - 1, which
  // is 24 of 25 or 29 of 30.
  std::vector<std::string> screen(static_cast<size_t>(rows), std::string(80, ' '));
  auto at = [&](int row) -> std::string& { return screen[static_cast<size_t>(row - 1)]; };
  // The side bars go in first because later steps replace rows 2, 3 and rows - 3 whole and write
  // the prompt, the items and the notice between the bars.
  for (int r = 2; r <= rows - 2; ++r) at(r) = Row({{1, "\xBA"}, {80, "\xBA"}});
  // With the frame characters between them the widths fill a row: 1 + 19 + 1 + 37 + 1 + 20 + 1 =
  // 80. That puts the joints at columns 21 and 59, where row 2 has its inner bars.
  const std::string h19 = Repeat(19, 205), h37 = Repeat(37, 205), h20 = Repeat(20, 205);
  at(1) = "\xC9" + h19 + "\xCB" + h37 + "\xCB" + h20 + "\xBB";
  at(2) = Row({{1, "\xBA"},
               {3, "GLIMWEFT(tm) 2.1c"},
               {21, "\xBA"},
               {26, title_at_26},
               {59, "\xBA"},
               {61, clock},
               {80, "\xBA"}});
  at(3) = "\xCC" + h19 + "\xCA" + h37 + "\xCA" + h20 + "\xB9";
  at(rows - 3) = "\xCC" + Repeat(78, 205) + "\xB9";
  at(rows - 2).replace(2, std::strlen(kPrompt), kPrompt);
  at(rows - 1) = "\xC8" + Repeat(78, 205) + "\xBC";
  for (const PlacedItem& item : items)
    at(item.row).replace(item.column - 1, item.text.size(), item.text);
  // The notice goes on after the items because it covers them. On 25 rows it lands on row 20,
  // while a full column runs from row 5 to row 21, so its 48 characters replace the sixteenth item
  // of the first column and the start of the one beside it.
  if (!notice.empty()) at(rows - 5).replace(2, notice.size(), notice);
  return screen;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

class MenuTest : public test::DialogTest {};

// The keys are a blank-separated script for Start, and result is an index into the whole list, not
// into the page.
struct PageCase {
  const char* name;
  int count;
  Display display;
  const char* keys;
  int result;
  int first_shown;      // position of the first item on the last page shown
  int shown;            // items on that page
  int rows_per_column;  // as the page should set them
  const char* notice;
  int tones;
};

TEST_F(MenuTest, PageLayoutPagingAndResults) {
  // These are named strings because the case table keeps their c_str() pointers, which must stay
  // valid until the loop ends.
  const std::string next = "There are other choices.  PgDn to see next menu.";
  const std::string prev = "There are other choices.  PgUp to see last menu.";
  // A letter counts from the top of the page on show: PgDn B on 40 items is 34 + 1 = 35. A column
  // holds 17 items on the text screen, so 17 stay in one column, 18 split 9 and 9, and 40 fill a
  // page of 34 and leave 6. In the case about paging past either end, the second PgDn, the G on a
  // page of six and the second PgUp are rejected, which makes three tones.
  const PageCase cases[] = {
      {"16 in one column", 16, Display::kColor, "p", 15, 0, 16, 16, "", 0},
      {"17 still one column", 17, Display::kColor, "Q", 16, 0, 17, 17, "", 0},
      {"18 in two columns of 9", 18, Display::kColor, "R", 17, 0, 18, 9, "", 0},
      {"20 in two columns of 10", 20, Display::kColor, "t", 19, 0, 20, 10, "", 0},
      {"20 on the graphics screen", 20, Display::kVga, "T", 19, 0, 20, 20, "", 0},
      {"40: first page", 40, Display::kColor, "A", 0, 0, 34, 17, next.c_str(), 0},
      {"40: second page", 40, Display::kColor, "PgDn B", 35, 34, 6, 6, prev.c_str(), 0},
      {"40: plus pages on, minus back", 40, Display::kColor, "+ - C", 2, 0, 34, 17, next.c_str(),
       0},
      {"40: a rejected key keeps the page", 40, Display::kColor, "PgDn 1 B", 35, 34, 6, 6,
       prev.c_str(), 1},
      {"40: no page past either end", 40, Display::kColor, "PgDn PgDn G PgUp PgUp B", 1, 0, 34, 17,
       next.c_str(), 3},
      {"rejected keys", 16, Display::kColor, "1 F5 PgUp PgDn Q Space A", 0, 0, 16, 16, "", 6},
      {"Esc", 16, Display::kColor, "Esc", -1, 0, 16, 16, "", 0},
      {"slash is Esc", 16, Display::kColor, "/", -1, 0, 16, 16, "", 0},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys, c.display);
    int16_t fg = 14, bg = 1;
    // Mode 0 sets the colours without opening a menu, so the key script is still whole when
    // ShowMenu starts.
    ChooseColors(0, fg, bg);
    std::vector<std::string> items = Items(c.count);
    // No case expects -99, so a ShowMenu that left result alone would fail, even where Esc should
    // give -1.
    int result = -99;
    ShowMenu("GLIMWEFT(tm) OPTIONS MENU", items, c.count, result);
    EXPECT_EQ(result, c.result);

    const int rows = c.display == Display::kVga ? 30 : 25;
    std::vector<PlacedItem> placed;
    // Items run down the first column, then down the second, 40 columns to the right. With 9 per
    // column, i = 9 gives row 5, column 43 and the label J. Labels are consecutive character
    // codes, so the 27th item of a page carries [ and not a letter.
    for (int i = 0; i < c.shown; ++i) {
      std::string label(1, static_cast<char>('A' + i));
      placed.push_back({5 + i % c.rows_per_column, 3 + 40 * (i / c.rows_per_column),
                        label + " - Item " + std::to_string(c.first_shown + i)});
    }
    std::vector<std::string> expected =
        ExpectedPage(rows, "GLIMWEFT(tm) OPTIONS MENU", "12-25-99  12:00 pm", placed, c.notice);
    EXPECT_EQ(ScreenDump(), Joined(expected));
    EXPECT_EQ(machine::g_screen.cursor_row, rows);
    EXPECT_EQ(machine::g_screen.cursor_col, 1);
    // One equal tone is expected for each rejected key; comparing the whole list also catches a
    // tone sounded for an accepted key.
    const std::vector<std::pair<int, int>> tones(static_cast<size_t>(c.tones), {60, 3});
    EXPECT_EQ(Tones(), tones);
    // Menus draw in the colours applied before them.
    EXPECT_EQ(machine::CellAt(5, 3).fg, 14);
    EXPECT_EQ(machine::CellAt(5, 3).bg, c.display == Display::kVga ? 0 : 1);
  }
}

// The title field is 35 wide, columns 23 to 57. The 18-character title starts at column 29, after
// six blanks; the one of 34 starts at the field's left edge and leaves one blank; the one of 40
// loses its last five characters.
TEST_F(MenuTest, TitleIsCentredInItsFieldAndCut) {
  struct Case {
    std::string title;
    int column;
    std::string shown;
  } cases[] = {{"Selected: Blew Pie", 29, "Selected: Blew Pie"},
               {std::string(34, 'x'), 23, std::string(34, 'x')},
               {std::string(40, 'y'), 23, std::string(35, 'y')}};
  for (const Case& c : cases) {
    Start("A");
    int result = -1;
    ShowMenu(c.title, Items(1), 1, result);
    std::string field(35, ' ');
    field.replace(static_cast<size_t>(c.column - 23), c.shown.size(), c.shown);
    EXPECT_EQ(RowText(2).substr(22, 35), field) << c.title;
  }
}

// The @ entries hold the next key back by that many seconds, so the clock runs while the page is
// open: a start at 12:00:02 with @2.2 is read at 12:00:04. The prompt is blank when a new second
// divides by 4, as at :04 and :08. The last case is still in its opening second, 9:05:00, and
// there the prompt shows although 0 divides by 4.
TEST_F(MenuTest, HeaderClockRunsAndPromptHidesEveryFourthSecond) {
  struct Case {
    int64_t start_micros;
    const char* keys;
    const char* clock;
    bool prompt_shown;
  } cases[] = {
      {kNoon + 2 * kSecond, "@1.2 A", "12-25-99  12:00 pm", true},                 // 12:00:03
      {kNoon + 2 * kSecond, "@2.2 A", "12-25-99  12:00 pm", false},                // 12:00:04
      {kNoon + 2 * kSecond, "@3.2 A", "12-25-99  12:00 pm", true},                 // 12:00:05
      {kNoon + 2 * kSecond, "@6.2 A", "12-25-99  12:00 pm", false},                // 12:00:08
      {kNoon + 3598 * kSecond, "@1.2 A", "12-25-99  12:59 pm", true},              // 12:59:59
      {kNoon + 3598 * kSecond, "@2.2 A", "12-25-99   1:00 pm", false},             // 13:00:00
      {24 * 3600 * kSecond - 2 * kSecond, "@2.2 A", "12-25-99  12:00 am", false},  // midnight
      {9 * 3600 * kSecond + 5 * 60 * kSecond, "@0.6 A", "12-25-99   9:05 am", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys, Display::kColor, c.start_micros);
    int result = -1;
    ShowMenu("Clock", Items(3), 3, result);
    EXPECT_EQ(result, 0);
    // Columns 61 to 78 hold eight characters of date, two blanks and eight of time.
    EXPECT_EQ(RowText(2).substr(60, 18), c.clock);
    EXPECT_EQ(RowText(23).substr(2, 54), c.prompt_shown ? kPrompt : std::string(54, ' '));
  }
}

// Hours 0 and 12 both read 12, 13 becomes 1, and a one-digit hour gets a leading blank, which
// keeps the text at eight characters.
TEST_F(MenuTest, TimeTextIsATwelveHourClock) {
  struct Case {
    int hour, minute;
    const char* text;
  } cases[] = {{0, 30, "12:30 am"}, {0, 7, "12:07 am"},   {9, 5, " 9:05 am"},  {11, 59, "11:59 am"},
               {12, 0, "12:00 pm"}, {13, 45, " 1:45 pm"}, {23, 59, "11:59 pm"}};
  for (const Case& c : cases) {
    Start("", Display::kColor, (c.hour * 3600LL + c.minute * 60) * kSecond);
    EXPECT_EQ(TimeText(), c.text);
  }
}

// ---- The colour chooser -------------------------------------------------

TEST_F(MenuTest, ChoosingColorsStoresAndAppliesThePair) {
  // Letters count from colour 0, so O is 14 and B is 1. Choosing the same colour twice, as in B B,
  // or leaving either menu with Esc ends in 7 on 0, and Esc in the first menu still leads on to
  // the second. The graphics screen has the foreground menu alone and its background comes out as
  // 0.
  struct Case {
    Display display;
    const char* keys;
    int16_t fg, bg;
    const char* last_title;
  } cases[] = {
      {Display::kColor, "O B", 14, 1, "CHOOSE A BACKGROUND COLOR"},
      {Display::kColor, "B B", 7, 0, "CHOOSE A BACKGROUND COLOR"},
      {Display::kColor, "Esc A", 7, 0, "CHOOSE A BACKGROUND COLOR"},
      {Display::kColor, "A Esc", 7, 0, "CHOOSE A BACKGROUND COLOR"},
      {Display::kColor, "H D", 7, 3, "CHOOSE A BACKGROUND COLOR"},
      {Display::kVga, "O B", 14, 0, "CHOOSE A FOREGROUND COLOR"},
      {Display::kVga, "A", 7, 0, "CHOOSE A FOREGROUND COLOR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys, c.display);
    // No case expects 2 or 5, so the call has to write both arguments to pass.
    int16_t fg = 2, bg = 5;
    ChooseColors(1, fg, bg);
    EXPECT_EQ(fg, c.fg);
    EXPECT_EQ(bg, c.bg);
    EXPECT_EQ(g_colors.applied_foreground, c.fg);
    EXPECT_EQ(g_colors.applied_background, c.bg);
    EXPECT_EQ(machine::g_screen.fg, c.fg);
    EXPECT_EQ(machine::g_screen.bg, c.display == Display::kVga ? 0 : c.bg);
    EXPECT_NE(RowText(2).find(c.last_title), std::string::npos) << ScreenDump();
    if (c.display == Display::kVga) {
      // One menu only: the second key is still waiting.
      EXPECT_EQ(PollKey(), std::strlen(c.keys) > 2 ? c.keys[2] : 0);
      EXPECT_EQ(RowText(20), Row({{1, "\xBA"}, {3, "P - HiWhite"}, {80, "\xBA"}}));
    } else {
      // The eight backgrounds take rows 5 to 12, so row 13 must be empty. The sixteen foregrounds
      // checked above reach P on row 20.
      EXPECT_EQ(RowText(12), Row({{1, "\xBA"}, {3, "H - White"}, {80, "\xBA"}}));
      EXPECT_EQ(RowText(13), Row({{1, "\xBA"}, {80, "\xBA"}}));
    }
  }
}

TEST_F(MenuTest, ModeFourOnTheGraphicsScreenFillsOnlyThePatternArea) {
  Start("", Display::kVga);
  g_shared.PatternHeight = 420;
  // Changing a palette entry and painting the whole screen in 9 gives the later checks something
  // to see: the palette is restored, rows 0 to 420 turn to colour 2 and row 421 keeps 9. The fill
  // thus includes the row numbered PatternHeight.
  machine::SetPaletteEntry(3, 0);
  machine::FillRect(0, 0, 639, 479, 9);
  int16_t fg = 12, bg = 2;
  ChooseColors(4, fg, bg);
  EXPECT_EQ(machine::g_screen.palette, machine::kDefaultPalette);
  EXPECT_EQ(machine::g_screen.fg, 12);
  EXPECT_EQ(machine::PixelAt(0, 0), 2);
  EXPECT_EQ(machine::PixelAt(639, 420), 2);
  EXPECT_EQ(machine::PixelAt(0, 421), 9);
  EXPECT_EQ(machine::PixelAt(639, 479), 9);
}

TEST_F(MenuTest, ModeZeroColoursOnlyLaterTextAndModeFourClears) {
  Start("", Display::kColor);
  // These six letters take columns 1 to 6, so the next text starts at column 7 and both colourings
  // can be read from row 1.
  machine::WriteText("before");
  int16_t fg = 14, bg = 4;
  ChooseColors(0, fg, bg);
  machine::WriteText("after");
  EXPECT_EQ(machine::CellAt(1, 1).fg, 7);
  EXPECT_EQ(machine::CellAt(1, 7).fg, 14);
  EXPECT_EQ(machine::CellAt(1, 7).bg, 4);
  ChooseColors(4, fg, bg);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(machine::CellAt(25, 80).bg, 4);
}

// ---- The pattern picker -------------------------------------------------

TEST_F(MenuTest, PatternPickerOffersWhatTheDisplayCanShow) {
  // Pattern numbers count from 1, so F gives 6 and T gives 20. A stored number below 1 is raised
  // to 1, while 21 is kept and leaves the title without a name. Choosing E, pattern 5, also sets
  // the greeting to 8, as the case that starts from 2 shows. D goes on to the greeting cards,
  // which take the Esc. The monochrome list ends at E, so F sounds a tone there.
  struct Case {
    const char* name;
    Display display;
    int16_t pattern, greeting;
    const char* keys;
    int items;
    const char* title;
    int16_t new_pattern, new_greeting;
    int tones;
  } cases[] = {
      {"monochrome, Esc", Display::kMonochrome, 1, 0, "Esc", 5, "Selected: Blew Pie", 1, 0, 0},
      {"colour offers Tree", Display::kColor, 3, 0, "F", 6, "Selected: Dizzy", 6, 0, 0},
      {"VGA offers twenty", Display::kVga, 12, 0, "T", 20, "Selected: Lace", 20, 0, 0},
      {"below 1 becomes 1", Display::kMonochrome, 0, 3, "Esc", 5, "Selected: Blew Pie", 1, 3, 0},
      {"beyond the list", Display::kVga, 21, 2, "Esc", 20, "Selected:", 21, 2, 0},
      {"greeting cards", Display::kColor, 1, 8, "D Esc", 6, "Selected: Blew Pie", 4, 8, 0},
      {"potpourri", Display::kColor, 1, 2, "E", 6, "Selected: Blew Pie", 5, 8, 0},
      {"no Tree on monochrome", Display::kMonochrome, 2, 0, "F E", 5, "Selected: Random Spots", 5,
       8, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys, c.display);
    g_settings.PatternNumber = c.pattern;
    g_settings.GreetingIndex = c.greeting;
    // The page is wiped before PickPattern returns, so its layout is read from a snapshot taken
    // while it was open.
    Probe().snapshot_at_micros = 0;
    PickPattern();
    EXPECT_EQ(g_settings.PatternNumber, c.new_pattern);
    EXPECT_EQ(g_settings.GreetingIndex, c.new_greeting);
    EXPECT_EQ(Tones().size(), static_cast<size_t>(c.tones));
    ASSERT_TRUE(Probe().snapshot.has_value());
    const machine::ScreenState& page = *Probe().snapshot;
    EXPECT_EQ(TrimText(RowOf(page, 2).substr(22, 35)), c.title);
    std::string last =
        std::string(1, static_cast<char>('A' + c.items - 1)) + " - " + kPatterns[c.items - 1].name;
    // Items start on row 5, so the last of six is F on row 10 and row 11 must be empty; the two
    // checks together fix the length of the list.
    EXPECT_EQ(RowOf(page, 4 + c.items).substr(2, last.size()), last) << DumpOf(page);
    EXPECT_EQ(RowOf(page, 5 + c.items), Row({{1, "\xBA"}, {80, "\xBA"}})) << DumpOf(page);
    // Pattern 4 is left out because its case goes on to the greeting cards; after the other
    // choices, and after Esc, the screen must be blank.
    if (c.new_pattern != 4) {
      for (int r = 1; r <= g_shared.ScreenRows; ++r) EXPECT_EQ(RowText(r), std::string(80, ' '));
    }
  }
}

}  // namespace
}  // namespace glw
