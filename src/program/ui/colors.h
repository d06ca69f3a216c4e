// The colour chooser: the one place where a foreground/background pair
// becomes the current drawing colours, and the dialog that picks a pair.
#pragma once

#include <array>
#include <cstdint>

namespace glw {

// The program's names for the 16 attributes, in attribute order.
extern const std::array<const char*, 16> kColorNames;

struct ColorState {
  int16_t applied_foreground = 7;
  int16_t applied_background = 0;
};
extern ColorState g_colors;

// Mode 0 applies the pair, mode 1 lets the user choose it (written back to
// the two variables), mode 4 applies it and clears the pattern area.
void ChooseColors(int mode, int16_t& foreground, int16_t& background);

}  // namespace glw
