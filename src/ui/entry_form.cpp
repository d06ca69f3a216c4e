/*
 * Works on text character by character: one helper finds where trailing spaces begin, the other
 * swaps characters through two parallel lists.
 */
#include "ui/entry_form.h"

namespace glw {

void EntryForm(std::string_view /*title*/, std::string_view /*subtitle*/, int /*count*/,
               const std::vector<std::string>& /*labels*/, std::vector<std::string>& /*values*/) {}

// The 1-based result doubles as the trimmed length: "ab  " gives 2, blank or empty text 0.
int LastNonBlank(std::string_view text) {
  for (size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] != ' ') return static_cast<int>(i);
  }
  return 0;
}

void TranslateChars(std::string& text, std::string_view from, std::string_view to) {
  for (char& c : text) {
    // The first match in from counts; without a partner in to, the character stays.
    size_t q = from.find(c);
    if (q != std::string_view::npos && q < to.size()) c = to[q];
  }
}

}  // namespace glw
