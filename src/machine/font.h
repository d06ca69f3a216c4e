// The 8 x 16 code page 437 font: 16 rows of 8 pixels per glyph, the most
// significant bit leftmost.
#pragma once

#include <cstdint>

namespace glw::machine {

extern const uint8_t kFont8x16[256][16];

}  // namespace glw::machine
