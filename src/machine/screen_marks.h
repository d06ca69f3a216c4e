// Setting the graphics screen's change marks, for the primitives of
// screen.cpp: the tiles a rectangle touches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "machine/screen.h"

namespace glw::machine {

// Marks every tile the rectangle (inclusive corners, on the screen) touches,
// and its lines.
inline void MarkPixels(int x0, int y0, int x1, int y1) {
  static_assert(kTileSize == 16);
  ScreenChanges& changes = g_screen.changes;
  changes.pixels = true;
  const int first = x0 / kTileSize, last = x1 / kTileSize;
  const uint64_t columns = (~uint64_t{0} >> (63 - last)) & (~uint64_t{0} << first);
  for (int row = y0 / kTileSize; row <= y1 / kTileSize; ++row) {
    changes.dirty_tiles[static_cast<size_t>(row)] |= columns;
    const int top = std::max(y0 - row * kTileSize, 0);
    const int bottom = std::min(y1 - row * kTileSize, kTileSize - 1);
    changes.dirty_lines[static_cast<size_t>(row)] |=
        static_cast<uint16_t>((0xFFFFu >> (kTileSize - 1 - bottom)) & (0xFFFFu << top));
  }
}

}  // namespace glw::machine
