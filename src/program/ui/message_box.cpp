// The message box: a "|"-separated message on a cleared, double-framed
// screen. Up to five lines are each centred by themselves; a longer message
// is set as a left-aligned block whose left edge centres its widest measured
// line. Then either any key or a Y/N answer closes it.
#include "program/ui/message_box.h"

#include <algorithm>

#include "common/numbers.h"
#include "machine/screen.h"
#include "machine/speaker.h"
#include "program/state/shared_state.h"
#include "program/ui/boxes.h"
#include "program/ui/keys.h"

namespace glw {

void AskYesNo(std::string_view message, int mode, int& answer) {
  const int rows = g_shared.ScreenRows;
  machine::ClearScreen();
  DrawBox(1, 1, rows - 1, 80, 2);
  int count = 0, widest = 0;
  MeasureLines(message, '|', count, widest);
  const int left = RoundHalfEven(40 - widest / 2.0);
  int row = RoundHalfEven(rows / 2.0 - count / 2.0);

  size_t start = 0;
  while (true) {
    size_t end = message.find('|', start);
    std::string_view piece =
        message.substr(start, end == std::string_view::npos ? end : end - start);
    if (count < 5) {
      CenterText(piece, row, 2, 78);
    } else {
      machine::SetCursor(row, left);
      machine::WriteText(piece);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
    ++row;
  }

  if (mode == 2) {
    machine::SetCursor(row + 2, 23);
    std::string letter;
    GetYesNo(letter);
    answer = letter == "Y" ? 1 : 2;
  } else {
    PressAnyKey();
    answer = 1;
  }
}

void MeasureLines(std::string_view text, char separator, int& count, int& widest) {
  count = 0;
  widest = 0;
  size_t pos = 0;
  while (!text.empty()) {
    size_t p = text.find(separator, pos);
    if (p == std::string_view::npos) break;
    ++count;
    widest = std::max(widest, static_cast<int>(p - pos));
    pos = p + 1;
  }
  if (widest == 0) widest = static_cast<int>(text.size());
}

void GetYesNo(std::string& answer) {
  machine::WriteText(" (Press Y for YES, or N for NO)? ");
  while (true) {
    std::string k = WaitForKey();
    // Once a window close or a signal has asked the program to end, no real
    // key will come (WaitForKey only hands out Esc): answer "N", the answer
    // that commits to nothing (no going resident, no unloading, no further
    // entry), so the question closes and the caller reaches its quit check.
    if (QuitPending()) k = "N";
    if (k == "Y" || k == "N") {
      machine::WriteText(k);
      answer = k;
      return;
    }
    machine::PlayTune(1);
  }
}

void PressAnyKey() {
  machine::SetCursor(g_shared.ScreenRows, 1);
  machine::WriteText(std::string(80, ' '));
  machine::SetCursor(g_shared.ScreenRows, 1);
  machine::WriteText("Press any key to continue...");
  while (PollKey() == 0) {
  }
}

}  // namespace glw
