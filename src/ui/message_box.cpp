/*
 * Settles questions at once with fixed answers, drawing nothing and reading no key, and measures
 * separated text.
 */
#include "ui/message_box.h"

#include <algorithm>

namespace glw {

void AskYesNo(std::string_view /*message*/, int /*mode*/, int& answer) {
  answer = 1;
}

// Counts separators, so the piece after the last one is not measured: "ab|cde|fghij" gives count
// 2, widest 3.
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
  answer = "Y";
}
void PressAnyKey() {}

}  // namespace glw
