// Turning the screen model into 32-bit pixels (0xAARRGGBB) for the window's
// texture. The frame is 640 pixels wide and tall enough for the largest text
// screen; the text screen fills its top 16 x rows lines, the graphics screen
// its top 480. Each conversion touches only the part it is given, so a
// presentation costs what changed.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "machine/screen.h"

namespace glw::hosts::picture {

inline constexpr int kFrameWidth = machine::kGraphicsWidth;
inline constexpr int kFrameHeight = machine::kMaxRows * machine::kCellHeight;

using ColorTable = std::array<uint32_t, 16>;

// The text screen's sixteen fixed colours; on a monochrome display every
// colour is black, white (1 to 7) or bright white (8 to 15).
ColorTable TextColors(bool monochrome);
// The graphics screen's attributes through a palette of PaletteValues.
ColorTable GraphicsColors(const std::array<uint32_t, 16>& palette);
// The same colours as words whose bytes in memory are red, green, blue and
// alpha: the order of a web page's canvas pixels.
ColorTable InRgbaByteOrder(const ColorTable& argb);

// The scan lines of a cell that the blinking cursor covers, as the PC draws
// it in its 8 x 16 text mode.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;

// Draws one text row (1-based) of the screen into the frame; cursor_col, when
// 1 to 80, puts the cursor's underline into that cell in its foreground.
void ConvertTextRow(const machine::ScreenState& screen, int row, const ColorTable& colors,
                    int cursor_col, uint32_t* frame);
// Converts the graphics pixels of the rectangle (inclusive corners).
void ConvertPixels(const machine::ScreenState& screen, int x_min, int y_min, int x_max, int y_max,
                   const ColorTable& colors, uint32_t* frame);

// Two pixels a lookup: the colours of every pair of attributes (index
// first | second << 4), the first pixel's where memory has it first.
using PixelPairs = std::array<uint64_t, 256>;
const PixelPairs& PairsOf(const ColorTable& colors);
// Converts `count` graphics pixels (an even number) of a line.
inline void ConvertPixelPairs(const uint8_t* in, int count, const PixelPairs& pairs,
                              uint32_t* out) {
  for (int x = 0; x < count; x += 2) {
    const uint64_t two = pairs[static_cast<size_t>((in[x] & 15) | (in[x + 1] & 15) << 4)];
    std::memcpy(out + x, &two, sizeof two);
  }
}

}  // namespace glw::hosts::picture
