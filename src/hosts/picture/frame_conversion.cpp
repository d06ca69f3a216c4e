/*
 * Turns text cells and graphics attributes into 32-bit frame pixels. A caller first builds a
 * ColorTable, and the converters then only look colours up in it. Graphics pixels go two at a time
 * through a table of 256 pairs, held in one cache that all callers in the program share and that
 * takes no lock.
 */
#include "hosts/picture/frame_conversion.h"

#include <array>
#include <bit>
#include <cstring>

#include "machine/font.h"

namespace glw::hosts::picture {
namespace {

// Made again when the colours change.
struct PairTable {
  ColorTable colors{};
  PixelPairs pairs{};
  bool made = false;
};
PairTable g_pairs;

}  // namespace

// The reference points into the shared cache, so a later call with other colours rewrites what it
// shows. All sixteen colours are compared, which lets a caller pass its table each time and pay
// for the 256 entries only after a change.
const PixelPairs& PairsOf(const ColorTable& colors) {
  if (!g_pairs.made || g_pairs.colors != colors) {
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        const uint64_t first = colors[a], second = colors[b];
        // The eight bytes are later copied out as they lie in memory, so the first pixel belongs
        // in the low half on a little-endian machine. Attributes 1 then 2 are found at 1 | 2 << 4
        // = 33.
        g_pairs.pairs[static_cast<size_t>(a | b << 4)] = std::endian::native == std::endian::little
                                                             ? first | second << 32
                                                             : first << 32 | second;
      }
    }
    g_pairs.colors = colors;
    g_pairs.made = true;
  }
  return g_pairs.pairs;
}

namespace {

uint32_t Argb(machine::Rgb rgb) {
  return 0xFF000000u | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
}

}  // namespace

ColorTable TextColors(bool monochrome) {
  ColorTable table{};
  for (int i = 0; i < 16; ++i) {
    if (monochrome) {
      table[i] = i == 0 ? 0xFF000000u : i < 8 ? 0xFFAAAAAAu : 0xFFFFFFFFu;
    } else {
      table[i] = Argb(machine::PaletteRgb(machine::kDefaultPalette[i]));
    }
  }
  return table;
}

ColorTable GraphicsColors(const std::array<uint32_t, 16>& palette) {
  ColorTable table{};
  for (int i = 0; i < 16; ++i) table[i] = Argb(machine::PaletteRgb(palette[i]));
  return table;
}

ColorTable InRgbaByteOrder(const ColorTable& argb) {
  ColorTable table{};
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = argb[i];
    // Bytes placed one by one give the same memory order on either kind of machine: 0xFF112233
    // becomes 11 22 33 FF.
    const uint8_t bytes[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                              static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
    std::memcpy(&table[i], bytes, sizeof bytes);
  }
  return table;
}

void ConvertTextRow(const machine::ScreenState& screen, int row, const ColorTable& colors,
                    int cursor_col, uint32_t* frame) {
  const machine::Cell* cells = &screen.cells[static_cast<size_t>(row - 1) * machine::kColumns];
  uint32_t* top = frame + static_cast<size_t>(row - 1) * machine::kCellHeight * kFrameWidth;
  for (int col = 0; col < machine::kColumns; ++col) {
    const machine::Cell& cell = cells[col];
    const uint32_t fg = colors[cell.fg & 15];
    const uint32_t bg = colors[cell.bg & 7];
    // The cursor column counts from 1, so 0 matches no cell and draws no cursor.
    const bool cursor = col + 1 == cursor_col;
    uint32_t* out = top + col * machine::kCellWidth;
    for (int line = 0; line < machine::kCellHeight; ++line, out += kFrameWidth) {
      uint8_t bits = machine::kFont8x16[cell.ch][line];
      if (cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
      for (int x = 0; x < machine::kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
    }
  }
}

void ConvertPixels(const machine::ScreenState& screen, int x_min, int y_min, int x_max, int y_max,
                   const ColorTable& colors, uint32_t* frame) {
  // Without this, an x_max two below x_min would make `even` -2 and pass the last-pixel test
  // below.
  if (x_max < x_min) return;
  const PixelPairs& pairs = PairsOf(colors);
  // Rounded down to whole pairs: columns 3 to 7 are five pixels, so 3 to 6 go as pairs and 7 is
  // written alone.
  const int even = (x_max - x_min + 1) & ~1;
  for (int y = y_min; y <= y_max; ++y) {
    const uint8_t* in = &screen.pixels[static_cast<size_t>(y) * machine::kGraphicsWidth];
    uint32_t* out = frame + static_cast<size_t>(y) * kFrameWidth;
    ConvertPixelPairs(in + x_min, even, pairs, out + x_min);
    if (x_min + even == x_max) out[x_max] = colors[in[x_max] & 15];
  }
}

}  // namespace glw::hosts::picture
