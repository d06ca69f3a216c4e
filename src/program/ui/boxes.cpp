/*
 * Draws text-mode frames and places text in a field. A frame is built from six characters chosen
 * by style, and since style 0 consists of spaces, the same drawing code erases a frame. The
 * shrinking animation relies on this, alternating erasing and drawing.
 */
#include "program/ui/boxes.h"

#include <algorithm>
#include <string>

#include "common/numbers.h"
#include "machine/clock.h"
#include "machine/screen.h"
#include "program/ui/keys.h"

namespace glw {
namespace {

struct FramePieces {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

FramePieces PiecesFor(int style) {
  switch (style) {
    case 1:
      return {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
    case 2:
      return {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' '};
  }
}

// The two end characters are written even when width is below 2.
void FrameRow(int row, int column, int width, char left, char middle, char right) {
  machine::SetCursor(row, column);
  std::string line(1, left);
  if (width >= 2) line.append(static_cast<size_t>(width - 2), middle);
  line += right;
  machine::WriteText(line);
}

}  // namespace

void DrawBox(int row, int column, int height, int width, int style) {
  FramePieces p = PiecesFor(style);
  FrameRow(row, column, width, p.top_left, p.horizontal, p.top_right);
  for (int r = row + 1; r <= row + height - 2; ++r) {
    machine::SetCursor(r, column);
    machine::WriteChar(static_cast<uint8_t>(p.vertical));
    // Below width 2 the cursor is not moved, so the second bar goes wherever the first left it.
    if (width >= 2) machine::SetCursor(r, column + width - 1);
    machine::WriteChar(static_cast<uint8_t>(p.vertical));
  }
  int bottom = height < 2 ? row + 1 : row + height - 1;
  FrameRow(bottom, column, width, p.bottom_left, p.horizontal, p.bottom_right);
}

void ShrinkBox(int row, int column, int height, int width, int style) {
  double half = std::max(height, width) / 2.0;
  int r = 0, c = 0, h = 0, w = 0;
  for (int k = 1; k <= half; ++k) {
    // The factor runs from 1 down towards 0. A 10 by 40 box at 1, 1 has half 20; at k = 11 the
    // factor is 0.5, giving 5 by 20 at row 4 (3.5 rounds to even), column 11.
    float f = static_cast<float>((half - k + 1) / half);
    int new_h = RoundHalfEven(height * static_cast<double>(f));
    int new_w = RoundHalfEven(width * static_cast<double>(f));
    int new_r = RoundHalfEven(row + (height - new_h) / 2.0);
    int new_c = RoundHalfEven(column + (width - new_w) / 2.0);
    // The old frame goes first, since erasing it later could cut into the new one.
    if (k > 1) DrawBox(r, c, h, w, 0);
    DrawBox(new_r, new_c, new_h, new_w, style);
    r = new_r;
    c = new_c;
    h = new_h;
    w = new_w;
    // A key ends the animation with the current frame still on screen; only a full run reaches the
    // final erase.
    if (PollKey() != 0) return;
    machine::WaitTicks(1);
  }
  if (h > 0 || w > 0) DrawBox(r, c, h, w, 0);
}

void CenterText(std::string_view text, int row, int column, int width) {
  int n = static_cast<int>(text.size());
  if (n >= width) {
    machine::SetCursor(row, column);
    machine::WriteText(text.substr(0, static_cast<size_t>(std::max(width, 0))));
    return;
  }
  // Ten characters in a field of 20 give offset 4 and start at column + 3; the minimum of 1 keeps
  // the text from starting left of the field.
  int offset = std::max((width - n) / 2 - 1, 1);
  machine::SetCursor(row, column + offset - 1);
  machine::WriteText(text);
}

}  // namespace glw
