/*
 * Places a frame in a window's pixel buffer and writes it there by nearest neighbour. ShownHeight
 * gives the height that FitPicture needs; the resulting layout then guides both ScalePicture,
 * which writes the picture, and ClearLetterbox, which blackens the rest. Unless the picture is
 * shrunk, FirstLineOfRow fixes the lines of each row, so a partial update lands exactly where a
 * full one would.
 */
#include "hosts/picture/picture_scaling.h"

#include <algorithm>
#include <cstring>

namespace glw::hosts::picture {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

void FillRows(uint32_t* pixels, int pitch, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  for (int line = y; line < y + h; ++line) {
    std::fill_n(pixels + static_cast<size_t>(line) * pitch + x, w, kBlack);
  }
}

}  // namespace

int ShownHeight(int width, int height, bool square_pixels) {
  // 640 x 400 is shown 480 high; 640 x 800 stays at 800.
  return square_pixels ? height : std::max(height, width * 3 / 4);
}

PictureLayout FitPicture(int out_w, int out_h, int width, int shown_height) {
  PictureLayout layout;
  PixelRect& target = layout.target;
  target.w = out_w;
  target.h = out_h;
  // Whole division rounds down, to 0 when the window is too small. A 1920 x 1080 window and a 640
  // x 480 picture give min(3, 2) = 2, so 1280 x 960 at 320, 60.
  layout.scale = std::min(std::min(out_w, kLargestPictureSide) / width,
                          std::min(out_h, kLargestPictureSide) / shown_height);
  if (layout.scale >= 1) {
    target.w = width * layout.scale;
    target.h = shown_height * layout.scale;
  } else if (out_w * shown_height > out_h * width) {
    // The window is wider in shape than the picture, so its height is the limit: 600 x 300 shows
    // 640 x 480 as 400 x 300.
    target.w = out_h * width / shown_height;
  } else {
    target.h = out_w * shown_height / width;
  }
  target.x = (out_w - target.w) / 2;
  target.y = (out_h - target.h) / 2;
  return layout;
}

PictureLayout RowsOnlyLayout(const PictureLayout& layout, int width) {
  return PictureLayout{.scale = 1, .target = PixelRect{0, 0, width, layout.target.h}};
}

// The row under the line's centre: (line + 1/2) x height / lines, whole.
int RowOfLine(int line, int height, int lines) {
  return static_cast<int>((2 * int64_t{line} + 1) * height / (2 * int64_t{lines}));
}

// The least line whose centre lies on the row or below it.
int FirstLineOfRow(int row, int height, int lines) {
  const int64_t twice = 2 * int64_t{row} * lines - height;  // 2 x height x line, at the least
  if (twice <= 0) return 0;
  return static_cast<int>((twice + 2 * int64_t{height} - 1) / (2 * int64_t{height}));
}

PixelRect ScalePicture(const uint32_t* frame, int frame_width, int height, PixelRect changed,
                       const PictureLayout& layout, uint32_t* pixels, int pitch) {
  const PixelRect& target = layout.target;
  if (target.w <= 0 || target.h <= 0) return {};
  if (layout.scale < 1) {
    for (int ty = 0; ty < target.h; ++ty) {
      const uint32_t* in = frame + static_cast<size_t>(ty * height / target.h) * frame_width;
      uint32_t* out = pixels + static_cast<size_t>(target.y + ty) * pitch + target.x;
      for (int tx = 0; tx < target.w; ++tx) out[tx] = in[tx * frame_width / target.w];
    }
    return target;
  }
  const int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
  const int x1 = std::min(changed.x + changed.w, frame_width);
  const int y1 = std::min(changed.y + changed.h, height);
  if (x0 >= x1 || y0 >= y1) return {};
  const int s = layout.scale;
  const size_t span = static_cast<size_t>(x1 - x0) * s;
  const int first_line = FirstLineOfRow(y0, height, target.h);
  int line = first_line;
  for (int y = y0; y < y1; ++y) {
    // A row's lines end where the next row's begin, which leaves neither gap nor overlap.
    const int end = FirstLineOfRow(y + 1, height, target.h);
    if (line >= end) continue;  // a picture shown shorter than it is (never at a whole scale)
    const uint32_t* in = frame + static_cast<size_t>(y) * frame_width;
    uint32_t* first = pixels + static_cast<size_t>(target.y + line) * pitch + target.x + x0 * s;
    if (s == 1) {
      std::memcpy(first, in + x0, span * sizeof(uint32_t));
    } else {
      uint32_t* out = first;
      for (int x = x0; x < x1; ++x, out += s) std::fill_n(out, s, in[x]);
    }
    // The remaining lines of the row are copies of the one just written, already widened.
    for (int again = line + 1; again < end; ++again) {
      std::memcpy(first + static_cast<size_t>(again - line) * pitch, first,
                  span * sizeof(uint32_t));
    }
    line = end;
  }
  return PixelRect{target.x + x0 * s, target.y + first_line, (x1 - x0) * s, line - first_line};
}

void ClearLetterbox(const PictureLayout& layout, int out_w, int out_h, uint32_t* pixels,
                    int pitch) {
  const PixelRect& t = layout.target;
  FillRows(pixels, pitch, 0, 0, out_w, t.y);
  // Sizes come from what is left over, so an odd spare pixel falls to the bottom or right band and
  // is blackened too.
  FillRows(pixels, pitch, 0, t.y + t.h, out_w, out_h - t.y - t.h);
  FillRows(pixels, pitch, 0, t.y, t.x, t.h);
  FillRows(pixels, pitch, t.x + t.w, t.y, out_w - t.x - t.w, t.h);
}

}  // namespace glw::hosts::picture
