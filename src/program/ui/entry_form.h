// The entry form: labelled one-line fields edited in place, in overtype
// mode, with a blinking "_" cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glw {

// Shows and edits min(count, ScreenRows - 8) fields; values come back
// trimmed and upper case.
void EntryForm(std::string_view title, std::string_view subtitle, int count,
               const std::vector<std::string>& labels, std::vector<std::string>& values);
int LastNonBlank(std::string_view text);
void TranslateChars(std::string& text, std::string_view from, std::string_view to);

}  // namespace glw
