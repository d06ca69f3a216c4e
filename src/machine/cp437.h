// Code page 437: the PC character set, as Unicode code points and back.
#pragma once

#include <cstdint>

namespace glw::machine {

// The Unicode code point of a code page 437 code as the PC shows it: the
// symbols for 1 to 31 and 127, the letters, shades, blocks and line-drawing
// characters above 127. Code 0 and 255 map to a blank.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code of a Unicode code point, or -1 when the code page
// has no such character. Printable ASCII maps to itself.
int UnicodeToCp437(char32_t code_point);

}  // namespace glw::machine
