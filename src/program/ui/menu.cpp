// Menus. ShowMenu pages through the items and judges the keys; MenuScreen
// draws one page from scratch and then waits, keeping the header clock
// running and blinking the prompt (hidden in every fourth second) so that a
// waiting menu visibly lives. Every rejected key redraws the whole page.
#include "program/ui/menu.h"

#include <algorithm>

#include "machine/clock.h"
#include "machine/screen.h"
#include "machine/speaker.h"
#include "program/state/shared_state.h"
#include "program/ui/boxes.h"
#include "program/ui/keys.h"

namespace glw {
namespace {

constexpr const char* kMenuBanner = "GLIMWEFT(tm) 2.1c";
constexpr const char* kMenuPrompt = "Please choose an item, or press ESC to exit this menu:";
constexpr int kLeftDivider = 21;   // the banner's length plus 4
constexpr int kRightDivider = 59;  // where the clock's section begins
constexpr int kClockColumn = 61;

// "mm-dd-yy", two spaces, then the 12-hour time.
void WriteDateAndTime() {
  // Keeps the first six characters and the last two, so mm-dd-yyyy becomes mm-dd-yy. With the two
  // spaces and the eight characters of TimeText, the line fills columns 61 to 78, inside the
  // frame.
  std::string date = machine::ClockDateText();
  machine::SetCursor(2, kClockColumn);
  machine::WriteText(date.substr(0, 6) + date.substr(date.size() - 2) + "  " + TimeText());
}

// The end pieces overwrite the frame's sides in columns 1 and 80, so the frame has to be drawn
// first.
void WriteSeparator(int row) {
  machine::SetCursor(row, 1);
  machine::WriteText("\xCC" + std::string(78, '\xCD') + "\xB9");
}

// The pieces in rows 1 and 3 replace characters of the frame's top edge and of the separator, so
// both must already be drawn.
void WriteDivider(int column) {
  for (auto [row, piece] : {std::pair{1, '\xCB'}, {2, '\xBA'}, {3, '\xCA'}}) {
    machine::SetCursor(row, column);
    machine::WriteChar(static_cast<uint8_t>(piece));
  }
}

void PlayErrorTone() {
  machine::PlayTone(60, 3);
}

}  // namespace

int16_t MenuScreen(const std::string& title, const std::string& prompt,
                   const std::vector<std::string>& items, int first, int last, bool has_prev,
                   bool has_next) {
  const int rows = g_shared.ScreenRows;
  const int k = last - first + 1;
  // On 25 rows up to 17 items stay in one column. 18 items split 9 and 9, and 19 split 10 and 9,
  // the left column taking the odd one.
  const int rows_per_column = k <= rows - 8 ? k : (k + 1) / 2;

  machine::ClearScreen();
  DrawBox(1, 1, rows - 1, 80, 2);
  WriteSeparator(3);
  WriteSeparator(rows - 3);
  WriteDivider(kLeftDivider);
  WriteDivider(kRightDivider);
  machine::SetCursor(2, 3);
  machine::WriteText(kMenuBanner);
  CenterText(title, 2, kLeftDivider + 2, kRightDivider - kLeftDivider - 3);
  WriteDateAndTime();

  for (int i = 0; i < k; ++i) {
    // Fills the left column downwards before the right one: with 9 rows to a column, item 9 lands
    // in row 5, column 43.
    machine::SetCursor(5 + i % rows_per_column, 3 + 40 * (i / rows_per_column));
    std::string label(1, static_cast<char>('A' + i));
    machine::WriteText(label + " - " + items[static_cast<size_t>(first + i)], true);
  }

  if (has_prev || has_next) {
    std::string notice = "There are other choices.  ";
    if (has_prev) notice += "PgUp to see last menu";
    if (has_prev && has_next) notice += " or ";
    if (has_next) notice += "PgDn to see next menu";
    machine::SetCursor(rows - 5, 3);
    machine::WriteText(notice + ".", true);
  }

  machine::SetCursor(rows - 2, 3);
  machine::WriteText(prompt);

  // A key already in the queue skips the loop, so the page returns without a clock update or
  // blink.
  int16_t key = 0;
  ReadKey(key);
  std::string shown;
  while (key == 0) {
    std::string now = machine::ClockTimeText();
    // Polling runs far faster than the clock text changes; this redraws once for each new second.
    // The empty start value makes the first pass draw.
    if (now != shown) {
      shown = now;
      WriteDateAndTime();
      int seconds = (shown[6] - '0') * 10 + (shown[7] - '0');
      machine::SetCursor(rows - 2, 3);
      // Blanks of the prompt's own length wipe it exactly: a time ending in :08 hides it, :09
      // brings it back.
      machine::WriteText(seconds % 4 == 0 ? std::string(prompt.size(), ' ') : prompt);
    }
    ReadKey(key);
  }
  return key;
}

void ShowMenu(const std::string& title, const std::vector<std::string>& items, int count,
              int& result) {
  // Guards the indexing in MenuScreen when the caller's count exceeds the list.
  count = std::min(count, static_cast<int>(items.size()));
  if (count < 1) {  // nothing to choose from: the same as Esc
    result = -1;
    machine::SetCursor(g_shared.ScreenRows, 1);
    return;
  }
  // Two columns of ScreenRows - 8 items, the same limit MenuScreen uses for one column: 34 items
  // on 25 rows.
  const int page_size = 2 * (g_shared.ScreenRows - 8);
  int first = 0;
  bool new_page = true;
  int last = 0;
  bool has_prev = false, has_next = false;
  while (true) {
    if (new_page) {
      first = std::max(first, 0);
      // With 40 items and a page of 34, the pages are 0 to 33 and 34 to 39.
      last = std::min(first + page_size - 1, count - 1);
      new_page = false;
    }
    has_prev = first > 0;
    has_next = last < count - 1;
    int16_t key = MenuScreen(title, kMenuPrompt, items, first, last, has_prev, has_next);
    // Extended keys are negative codes, so they give a negative letter and fall through to the
    // paging tests.
    int letter = key - 'A';
    if (letter >= 0 && letter <= last - first) {
      result = first + letter;
      break;
    }
    if (key == key::kPgDn && has_next) {
      first = last + 1;
      new_page = true;
    } else if (key == key::kPgUp && has_prev) {
      first -= page_size;
      new_page = true;
    } else if (key == key::kEsc) {
      result = -1;
      break;
    } else {
      // PgUp on the first page and PgDn on the last end here too.
      PlayErrorTone();
    }
  }
  machine::SetCursor(g_shared.ScreenRows, 1);
}

// Only the hour is converted; ":mm" is copied. "00:07" gives "12:07 am" and "13:05" gives " 1:05
// pm", padded to keep the width at 8.
std::string TimeText() {
  std::string t = machine::ClockTimeText().substr(0, 5);
  int h = (t[0] - '0') * 10 + (t[1] - '0');
  const char* suffix = h < 12 ? " am" : " pm";
  if (h == 0) {
    h = 12;
  } else if (h > 12) {
    h -= 12;
  }
  return (h < 10 ? " " : "") + std::to_string(h) + t.substr(2, 3) + suffix;
}

}  // namespace glw
