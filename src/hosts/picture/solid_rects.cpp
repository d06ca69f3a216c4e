/*
 * Cuts a part of a frame into one-coloured rectangles and files each under its colour's list. Add
 * tries the whole part as one rectangle, then cuts it into runs held in part_, and touches the
 * lists only once the count and the colours fit. Lists from color_count_ on stay empty, so a new
 * colour can take the next one as it is.
 */
#include "hosts/picture/solid_rects.h"

#include <algorithm>
#include <cstring>

namespace glw::hosts::picture {

void SolidRects::Clear() {
  for (int i = 0; i < color_count_; ++i) rects_[static_cast<size_t>(i)].clear();
  color_count_ = 0;
}

int SolidRects::ListOf(uint32_t color) {
  const auto end = colors_.begin() + color_count_;
  const auto found = std::find(colors_.begin(), end, color);
  if (found != end) return static_cast<int>(found - colors_.begin());
  if (color_count_ == kMostColors) return -1;
  colors_[static_cast<size_t>(color_count_)] = color;
  return color_count_++;
}

bool SolidRects::Add(const uint32_t* frame, int pitch, PixelRect part, int most) {
  if (part.w <= 0 || part.h <= 0) return true;
  // Most parts are a square's pixels alone: one rectangle, found at once.
  const uint32_t* top = frame + static_cast<size_t>(part.y) * pitch + part.x;
  bool one_color = true;
  for (int y = 0; y < part.h && one_color; ++y) {
    const uint32_t* line = top + static_cast<size_t>(y) * pitch;
    one_color = std::all_of(line, line + part.w, [top](uint32_t pixel) { return pixel == *top; });
  }
  if (one_color) {
    const int list = ListOf(*top);
    if (list < 0) return false;
    rects_[static_cast<size_t>(list)].push_back(part);
    return true;
  }
  part_.clear();
  // The runs of the rows taken together so far are the last of part_, from band.
  size_t band = 0;
  const uint32_t* above = nullptr;
  for (int y = part.y; y < part.y + part.h; ++y) {
    const uint32_t* line = frame + static_cast<size_t>(y) * pitch + part.x;
    if (above != nullptr && std::memcmp(line, above, sizeof(uint32_t) * part.w) == 0) {
      for (size_t i = band; i < part_.size(); ++i) ++part_[i].rect.h;
      continue;
    }
    // Rows AABB, AABB, ABBB give two runs of height 2, then two of height 1: four rectangles.
    band = part_.size();
    for (int from = 0; from < part.w;) {
      int to = from + 1;
      while (to < part.w && line[to] == line[from]) ++to;
      // Checked before the push, so exactly `most` rectangles still pass.
      if (static_cast<int>(part_.size()) == most) return false;
      part_.push_back(Run{PixelRect{part.x + from, y, to - from, 1}, line[from], -1});
      from = to;
    }
    above = line;
  }
  // The colours must all fit before any rectangle is kept.
  const int known = color_count_;
  for (Run& run : part_) {
    run.list = ListOf(run.color);
    if (run.list < 0) {
      // Colours added by this loop have empty lists yet, so lowering the count forgets them: with
      // 15 known and two new, the second gets -1 and the count returns to 15.
      color_count_ = known;
      return false;
    }
  }
  for (const Run& run : part_) rects_[static_cast<size_t>(run.list)].push_back(run.rect);
  return true;
}

}  // namespace glw::hosts::picture
