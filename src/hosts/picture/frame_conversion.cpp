#include "hosts/picture/frame_conversion.h"

#include <array>
#include <bit>
#include <cstring>

#include "machine/font.h"

namespace glw::platform::picture {
namespace {

// Two pixels a lookup: the colours of every pair of attributes, the first
// pixel's where memory has it first; made again when the colours change.
struct PairTable {
  ColorTable colors{};
  std::array<uint64_t, 256> pairs{};
  bool made = false;
};
PairTable g_pairs;

const std::array<uint64_t, 256>& PairsOf(const ColorTable& colors) {
  if (!g_pairs.made || g_pairs.colors != colors) {
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        const uint64_t first = colors[a], second = colors[b];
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

uint32_t Argb(Rgb rgb) {
  return 0xFF000000u | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
}

}  // namespace

ColorTable TextColors(bool monochrome) {
  ColorTable table{};
  for (int i = 0; i < 16; ++i) {
    if (monochrome) {
      table[i] = i == 0 ? 0xFF000000u : i < 8 ? 0xFFAAAAAAu : 0xFFFFFFFFu;
    } else {
      table[i] = Argb(PaletteRgb(kDefaultPalette[i]));
    }
  }
  return table;
}

ColorTable GraphicsColors(const std::array<uint32_t, 16>& palette) {
  ColorTable table{};
  for (int i = 0; i < 16; ++i) table[i] = Argb(PaletteRgb(palette[i]));
  return table;
}

ColorTable InRgbaByteOrder(const ColorTable& argb) {
  ColorTable table{};
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = argb[i];
    const uint8_t bytes[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                              static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
    std::memcpy(&table[i], bytes, sizeof bytes);
  }
  return table;
}

void ConvertTextRow(const ScreenState& screen, int row, const ColorTable& colors, int cursor_col,
                    uint32_t* frame) {
  const Cell* cells = &screen.cells[static_cast<size_t>(row - 1) * kColumns];
  uint32_t* top = frame + static_cast<size_t>(row - 1) * kCellHeight * kFrameWidth;
  for (int col = 0; col < kColumns; ++col) {
    const Cell& cell = cells[col];
    const uint32_t fg = colors[cell.fg & 15];
    const uint32_t bg = colors[cell.bg & 7];
    const bool cursor = col + 1 == cursor_col;
    uint32_t* out = top + col * kCellWidth;
    for (int line = 0; line < kCellHeight; ++line, out += kFrameWidth) {
      uint8_t bits = kFont8x16[cell.ch][line];
      if (cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
      for (int x = 0; x < kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
    }
  }
}

void ConvertPixels(const ScreenState& screen, int x_min, int y_min, int x_max, int y_max,
                   const ColorTable& colors, uint32_t* frame) {
  const std::array<uint64_t, 256>& pairs = PairsOf(colors);
  for (int y = y_min; y <= y_max; ++y) {
    const uint8_t* in = &screen.pixels[static_cast<size_t>(y) * kGraphicsWidth];
    uint32_t* out = frame + static_cast<size_t>(y) * kFrameWidth;
    int x = x_min;
    for (; x + 1 <= x_max; x += 2) {
      const uint64_t two = pairs[static_cast<size_t>((in[x] & 15) | (in[x + 1] & 15) << 4)];
      std::memcpy(out + x, &two, sizeof two);
    }
    if (x == x_max) out[x] = colors[in[x] & 15];
  }
}

}  // namespace glw::platform::picture
