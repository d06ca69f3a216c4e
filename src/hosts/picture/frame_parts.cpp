#include "hosts/picture/frame_parts.h"

#include <algorithm>
#include <bit>

namespace glw::hosts::picture {
namespace {

int Area(const PixelRect& r) {
  return r.w * r.h;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

size_t CellIndex(int row, int column) {
  return static_cast<size_t>(row * kCellColumns + column);
}

}  // namespace

PixelRect FrameParts::Box() const {
  if (count == 0) return {};
  PixelRect box = rects[0];
  for (int i = 1; i < count; ++i) box = Union(box, rects[static_cast<size_t>(i)]);
  return box;
}

int PartCost(int scale, int display_pixels) {
  const int s = std::max(scale, 1);
  return std::max(display_pixels / (s * s), 1);
}

bool PartJoiner::Join(const TileMarks& marks, const CellBoxes& boxes, int part_cost,
                      FrameParts& out) {
  static_assert(machine::kTileSize == 2 * kCellSize);
  cost_ = part_cost;
  part_count_ = 0;
  owner_.fill(-1);
  for (int row = 0; row < kCellRows; ++row) {
    const int first_of_row = part_count_;
    for (uint64_t left = marks[static_cast<size_t>(row / 2)]; left != 0; left &= left - 1) {
      const int tile_column = std::countr_zero(left);
      for (int column = 2 * tile_column; column <= 2 * tile_column + 1; ++column) {
        const PixelRect& box = boxes[CellIndex(row, column)];
        if (box.w > 0) AddToRow(row, column, box, first_of_row);
      }
    }
    if (row == 0) continue;
    for (int part = first_of_row; part < part_count_; ++part) JoinDown(part);
  }
  out.count = 0;
  for (int i = 0; i < part_count_; ++i) {
    const Part& part = parts_[static_cast<size_t>(i)];
    if (part.joined_away) continue;
    if (out.count == kMostFrameParts) return false;
    out.Add(part.box);
  }
  return true;
}

void PartJoiner::AddToRow(int row, int column, const PixelRect& cell_box, int first_of_row) {
  const Part cell{cell_box, Area(cell_box), column, column, row, row};
  if (part_count_ > first_of_row) {
    Part& building = parts_[static_cast<size_t>(part_count_ - 1)];
    if (Worth(building, cell)) {
      building.box = Union(building.box, cell_box);
      building.filled += cell.filled;
      building.column1 = column;
      Own(building, part_count_ - 1);
      return;
    }
  }
  parts_[static_cast<size_t>(part_count_)] = cell;
  Own(cell, part_count_);
  ++part_count_;
}

void PartJoiner::JoinDown(int lower) {
  Part& below = parts_[static_cast<size_t>(lower)];
  for (int column = below.column0; column <= below.column1; ++column) {
    const int upper = owner_[CellIndex(below.row0 - 1, column)];
    if (upper < 0) continue;
    Part& above = parts_[static_cast<size_t>(upper)];
    if (!Worth(above, below)) continue;
    Part joined{Union(above.box, below.box),
                above.filled + below.filled,
                std::min(above.column0, below.column0),
                std::max(above.column1, below.column1),
                above.row0,
                below.row1};
    bool clear = true;
    for (int row = joined.row0; row <= joined.row1 && clear; ++row) {
      for (int c = joined.column0; c <= joined.column1; ++c) {
        const int holder = owner_[CellIndex(row, c)];
        if (holder >= 0 && holder != upper && holder != lower) {
          clear = false;
          break;
        }
      }
    }
    if (!clear) continue;
    above = joined;
    below.joined_away = true;
    Own(above, upper);
    return;
  }
}

bool PartJoiner::Worth(const Part& a, const Part& b) const {
  return Area(Union(a.box, b.box)) - a.filled - b.filled <= cost_;
}

void PartJoiner::Own(const Part& part, int index) {
  for (int row = part.row0; row <= part.row1; ++row) {
    for (int column = part.column0; column <= part.column1; ++column) {
      owner_[CellIndex(row, column)] = static_cast<int16_t>(index);
    }
  }
}

}  // namespace glw::hosts::picture
