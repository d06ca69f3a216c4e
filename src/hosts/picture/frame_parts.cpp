/*
 * Cuts the changed pixels of a frame into a short list of rectangles. Join walks the cell rows
 * from the top: AddToRow grows parts rightwards within a row, then JoinDown merges each of them
 * into a part above where that pays. The owner_ grid says which part holds a cell and keeps joined
 * boxes from covering another part's cells. A part merged away stays in its slot, only flagged, so
 * the indexes in the grid remain valid.
 */
#include "hosts/picture/frame_parts.h"

#include <algorithm>
#include <array>
#include <bit>

namespace glw::hosts::picture {
namespace {

constexpr int Area(const PixelRect& r) {
  return r.w * r.h;
}

constexpr PixelRect Union(const PixelRect& a, const PixelRect& b) {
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
  // Starts from a real part, since an empty box at 0, 0 would stretch the union to the frame's
  // corner.
  PixelRect box = rects[0];
  for (int i = 1; i < count; ++i) box = Union(box, rects[static_cast<size_t>(i)]);
  return box;
}

int PartCost(int scale, int display_pixels) {
  const int s = std::max(scale, 1);
  // A frame pixel covers s x s display pixels: a cost of 2048 at scale 3 is 2048 / 9 = 227 frame
  // pixels. Scale 0, a shrunk picture, counts as 1.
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
    // Clearing the lowest set bit each time visits the tiles from left to right, the order
    // AddToRow relies on. Marks 0b1010 give tiles 1 and 3, so cell columns 2, 3, 6 and 7.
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
    // On false, `out` holds only the first kMostFrameParts parts, not the whole change.
    if (out.count == kMostFrameParts) return false;
    out.Add(part.box);
  }
  return true;
}

void PartJoiner::AddToRow(int row, int column, const PixelRect& cell_box, int first_of_row) {
  const Part cell{cell_box, Area(cell_box), column, column, row, row};
  // Only a part begun in this row may grow here; one from the row above is left to JoinDown.
  if (part_count_ > first_of_row) {
    Part& building = parts_[static_cast<size_t>(part_count_ - 1)];
    if (Worth(building, cell)) {
      // The part holds its cells already; the new ones are those up to this.
      Own({row, row, building.column1 + 1, column}, part_count_ - 1);
      building.box = Union(building.box, cell_box);
      building.filled += cell.filled;
      building.column1 = column;
      return;
    }
  }
  // A cell starts at most one part, so an array with a slot per cell cannot overflow.
  parts_[static_cast<size_t>(part_count_)] = cell;
  Own({row, row, column, column}, part_count_);
  ++part_count_;
}

void PartJoiner::JoinDown(int lower) {
  Part& below = parts_[static_cast<size_t>(lower)];
  const int row = below.row0;  // built in this row, one row high
  // A part's cells in the row above are side by side: each part there is
  // tried once.
  int tried = -1;
  for (int column = below.column0; column <= below.column1; ++column) {
    const int upper = owner_[CellIndex(row - 1, column)];
    if (upper < 0 || upper == tried) continue;
    tried = upper;
    Part& above = parts_[static_cast<size_t>(upper)];
    // A part above that is not worth joining does not end the search; the next one along may be.
    if (!Worth(above, below)) continue;
    const Part joined{Union(above.box, below.box),
                      above.filled + below.filled,
                      std::min(above.column0, below.column0),
                      std::max(above.column1, below.column1),
                      above.row0,
                      row};
    // Each part holds every cell of its own box of cells, so only the cells
    // beside the part above, and those of this row, may be a third's.
    const std::array<CellRange, 3> beside{{
        {joined.row0, row - 1, joined.column0, above.column0 - 1},
        {joined.row0, row - 1, above.column1 + 1, joined.column1},
        {row, row, joined.column0, joined.column1},
    }};
    if (std::any_of(beside.begin(), beside.end(),
                    [&](const CellRange& cells) { return HeldByAnother(cells, upper, lower); })) {
      continue;
    }
    // Cells without changes are claimed too, because the joined box now covers them and a later
    // join must see that. The part above keeps its index, so the cells it held need no update.
    for (const CellRange& cells : beside) Own(cells, upper);
    above = joined;
    below.joined_away = true;
    return;
  }
}

bool PartJoiner::Worth(const Part& a, const Part& b) const {
  // The union's area less the changed-box pixels of both is what would be sent needlessly. Two
  // full 8 x 8 boxes with one empty cell between them give 192 - 64 - 64 = 64, so they join at a
  // cost of 64 or more.
  return Area(Union(a.box, b.box)) - a.filled - b.filled <= cost_;
}

bool PartJoiner::HeldByAnother(const CellRange& cells, int a, int b) const {
  for (int row = cells.row0; row <= cells.row1; ++row) {
    for (int column = cells.column0; column <= cells.column1; ++column) {
      const int holder = owner_[CellIndex(row, column)];
      if (holder >= 0 && holder != a && holder != b) return true;
    }
  }
  return false;
}

void PartJoiner::Own(const CellRange& cells, int index) {
  for (int row = cells.row0; row <= cells.row1; ++row) {
    for (int column = cells.column0; column <= cells.column1; ++column) {
      owner_[CellIndex(row, column)] = static_cast<int16_t>(index);
    }
  }
}

}  // namespace glw::hosts::picture
