// Reading the graphics screen's change marks as a short list of rectangles,
// the form a presenter sends to its display: runs of marked tiles along each
// tile row, each run carried down while the rows below mark the same run.
// Where that needs more rectangles than the presenter takes, each row's span
// from its first marked tile to its last; failing that, the one box.
#include <algorithm>
#include <array>
#include <bit>

#include "machine/screen.h"
#include "machine/screen_marks.h"

namespace glw::platform {

namespace {

// A run of marked tiles in one tile row and the rectangle it went into.
struct Run {
  int first = 0;
  int length = 0;
  int rect = 0;
};
using RowRuns = std::array<Run, kTileColumns / 2 + 1>;

// One pass over the tile rows; with `spans`, each row's marks count as one
// run from its first marked tile to its last. False when `capacity` is short.
bool CollectRects(const ScreenChanges& changes, bool spans, ScreenRect* out, int capacity,
                  int& count) {
  count = 0;
  RowRuns above{}, here{};
  int above_count = 0;
  for (int row = 0; row < kTileRows; ++row) {
    uint64_t marks = changes.dirty_tiles[static_cast<size_t>(row)];
    if (spans && marks != 0) {
      const int last = 63 - std::countl_zero(marks);
      marks = (~uint64_t{0} >> (63 - last)) & (~uint64_t{0} << std::countr_zero(marks));
    }
    int here_count = 0, a = 0;
    while (marks != 0) {
      const int first = std::countr_zero(marks);
      const int length = std::countr_one(marks >> first);
      marks = first + length >= 64 ? 0 : marks & (~uint64_t{0} << (first + length));
      while (a < above_count && above[a].first < first) ++a;  // both lists run left to right
      int rect;
      if (a < above_count && above[a].first == first && above[a].length == length) {
        rect = above[a].rect;
        out[rect].h += kTileSize;
      } else if (count < capacity) {
        rect = count++;
        out[rect] = ScreenRect{first * kTileSize, row * kTileSize, length * kTileSize, kTileSize};
      } else {
        return false;
      }
      here[here_count++] = Run{first, length, rect};
    }
    above = here;
    above_count = here_count;
  }
  return true;
}

}  // namespace

int ChangedRects(const ScreenChanges& changes, ScreenRect* out, int capacity) {
  if (capacity <= 0) return 0;
  if (changes.palette || changes.mode) {
    out[0] = ScreenRect{0, 0, kGraphicsWidth, kGraphicsHeight};
    return 1;
  }
  int count = 0;
  if (CollectRects(changes, false, out, capacity, count)) return count;
  if (CollectRects(changes, true, out, capacity, count)) return count;
  // The box around every marked tile.
  int top = kTileRows, bottom = -1;
  uint64_t columns = 0;
  for (int row = 0; row < kTileRows; ++row) {
    const uint64_t marks = changes.dirty_tiles[static_cast<size_t>(row)];
    if (marks == 0) continue;
    top = std::min(top, row);
    bottom = row;
    columns |= marks;
  }
  const int left = std::countr_zero(columns), right = 63 - std::countl_zero(columns);
  out[0] = ScreenRect{left * kTileSize, top * kTileSize, (right - left + 1) * kTileSize,
                      (bottom - top + 1) * kTileSize};
  return 1;
}

}  // namespace glw::platform
