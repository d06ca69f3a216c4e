// Setting the graphics screen's change marks, for the primitives of
// screen.cpp: the tiles a rectangle touches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/screen.h"

namespace glw::machine {

// Marks every tile the rectangle (inclusive corners, on the screen) touches.
inline void MarkPixels(int x0, int y0, int x1, int y1) {
  g_screen.changes.pixels = true;
  const int first = x0 / kTileSize, last = x1 / kTileSize;
  const uint64_t columns = (~uint64_t{0} >> (63 - last)) & (~uint64_t{0} << first);
  for (int row = y0 / kTileSize; row <= y1 / kTileSize; ++row) {
    g_screen.changes.dirty_tiles[static_cast<size_t>(row)] |= columns;
  }
}

}  // namespace glw::machine
