// The parts of a frame as rectangles of one colour each, for a display that
// fills a rectangle for less than it copies one: an X server fills a list
// of rectangles of one colour in one request, each a few runs of memory
// set, where a scaled copy of the same pixels reads and transforms every
// one. Scattered small shapes (a pattern's squares, a line's steps) make
// parts of one to a few colours; a part of detailed pixels (text, a
// dithered picture) would be many rectangles and is left to be copied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/picture/picture_scaling.h"

namespace glw::hosts::picture {

class SolidRects {
 public:
  // The screens have sixteen colours; a frame with more (never seen) has
  // its other parts copied.
  static constexpr int kMostColors = 16;

  // Starts a new frame's set, keeping the memory.
  void Clear();
  // Adds the rectangles covering the part of the frame (rows of `pitch`
  // pixels), rows that repeat the one above taken together; false, adding
  // nothing, where that takes more than `most` rectangles or a colour past
  // kMostColors.
  bool Add(const uint32_t* frame, int pitch, PixelRect part, int most);

  int ColorCount() const { return color_count_; }
  uint32_t Color(int i) const { return colors_[static_cast<size_t>(i)]; }
  const std::vector<PixelRect>& RectsOf(int i) const { return rects_[static_cast<size_t>(i)]; }

 private:
  struct Run {
    PixelRect rect;
    uint32_t color;
    int list;  // of its colour, once the part is known to fit
  };
  // The index of the colour's list, made where new; -1 past kMostColors.
  int ListOf(uint32_t color);

  std::array<uint32_t, kMostColors> colors_{};
  std::array<std::vector<PixelRect>, kMostColors> rects_;
  int color_count_ = 0;
  std::vector<Run> part_;  // the part being cut, before it is known to fit
};

}  // namespace glw::hosts::picture
