// What a person sees of the screen model, as 16-colour indexed pixels: the
// graphics screen's attributes with its palette, or the text screen drawn
// with the 8 x 16 font in the standard colours, without the cursor. The
// headless snapshot and the recording both draw from this one rendering, so
// they always agree; a window keeps its own 32-bit picture (screen_picture.h),
// which follows the change marks and shows the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen.h"

namespace glw::hosts::picture {

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;        // width x height, row by row from the top
  std::array<uint32_t, 16> palette{};  // the PaletteValue of each index
  machine::Rgb ColorAt(int x, int y) const {
    return machine::PaletteRgb(palette[indices[static_cast<size_t>(y) * width + x]]);
  }
};

// Draws the screen into the picture, reusing its storage.
void RenderIndexedPicture(const machine::ScreenState& screen, IndexedPicture& picture);

}  // namespace glw::hosts::picture
