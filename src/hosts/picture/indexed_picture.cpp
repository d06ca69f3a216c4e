/*
 * Renders the screen model as one colour index a pixel plus a palette. Graphics pixels are copied
 * as they are, while text is drawn from the font, each glyph bit choosing the cell's foreground or
 * background index.
 */
#include "hosts/picture/indexed_picture.h"

#include "machine/font.h"

namespace glw::hosts::picture {

void RenderIndexedPicture(const machine::ScreenState& screen, IndexedPicture& picture) {
  picture.width = machine::kGraphicsWidth;
  if (screen.graphics) {
    picture.height = machine::kGraphicsHeight;
    picture.palette = screen.palette;
    picture.indices.assign(screen.pixels.begin(), screen.pixels.end());
    return;
  }
  // The text screen shows the standard colours whatever the graphics
  // palette holds; its background has eight of them.
  picture.height = screen.rows * machine::kCellHeight;
  picture.palette = machine::kDefaultPalette;
  // Old contents may survive the resize; the loops below overwrite every pixel.
  picture.indices.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int row = 0; row < screen.rows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      const machine::Cell& cell = screen.cells[row * machine::kColumns + col];
      const uint8_t fg = cell.fg & 15, bg = cell.bg & 7;
      for (int r = 0; r < machine::kCellHeight; ++r) {
        const uint8_t bits = machine::kFont8x16[cell.ch][r];
        uint8_t* out =
            &picture.indices[(static_cast<size_t>(row) * machine::kCellHeight + r) * picture.width +
                             col * machine::kCellWidth];
        for (int c = 0; c < machine::kCellWidth; ++c) out[c] = (bits & (0x80 >> c)) ? fg : bg;
      }
    }
  }
}

}  // namespace glw::hosts::picture
