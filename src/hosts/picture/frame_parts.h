// The parts of a frame that a host sends its display, and how they are cut.
//
// Sending a part costs a display a fixed amount (a request, its set-up)
// plus its pixels. Scattered drawing changes a few pixels in many places;
// one part each would be a flood of requests, one box around a run of them
// would send mostly unchanged pixels. PartJoiner starts from the box of the
// changed pixels in each 8 x 8 cell and joins neighbours while the
// unchanged pixels the joined box adds cost less than the part it saves;
// at a larger scale every frame pixel is more display pixels, so it joins
// less.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/picture/picture_scaling.h"
#include "machine/screen.h"

namespace glw::hosts::picture {

// Rectangles that do not overlap, few enough for one request to a display
// (a RENDER composite clipped to them, XShmPutImage per part). A host that
// fills parts takes one a square of a busy frame unjoined (a few thousand).
inline constexpr int kMostFrameParts = 4096;
struct FrameParts {
  std::array<PixelRect, kMostFrameParts> rects{};
  int count = 0;
  bool Empty() const { return count == 0; }
  // The one rectangle around every part (w 0: none).
  PixelRect Box() const;
  void Add(PixelRect r) {
    if (r.w > 0 && r.h > 0 && count < kMostFrameParts) rects[static_cast<size_t>(count++)] = r;
  }
};

// What one more part costs, in the pixels of a frame that a display shows
// at `scale` display pixels a side, given what it costs in the display's
// own pixels: about 2048 for a part sent as a request of its own, 256 for
// one rectangle more in a request that names them all.
inline constexpr int kPartAloneCost = 2048;
inline constexpr int kPartInListCost = 256;
int PartCost(int scale, int display_pixels);

// The marked tiles (as ScreenChanges::dirty_tiles) and, for each 8 x 8 cell
// of a marked tile (index row x kCellColumns + column), the box of its
// changed pixels in frame coordinates, within the cell (w 0: none); the
// cells of unmarked tiles are not read.
inline constexpr int kCellSize = machine::kTileSize / 2;
inline constexpr int kCellColumns = machine::kGraphicsWidth / kCellSize;
inline constexpr int kCellRows = machine::kGraphicsHeight / kCellSize;
using TileMarks = std::array<uint64_t, machine::kTileRows>;
using CellBoxes = std::array<PixelRect, kCellRows * kCellColumns>;

class PartJoiner {
 public:
  // The parts that cover every cell's box, joined where the unchanged
  // pixels a join adds are at most `part_cost`. False when the parts are
  // more than a FrameParts holds (the caller then joins at a higher cost; at
  // the frame's area or more every join is worth it, so each cell row starts
  // one part and there are at most kCellRows).
  bool Join(const TileMarks& marks, const CellBoxes& boxes, int part_cost, FrameParts& out);

 private:
  // A part: the box sent, the changed-box pixels within it, and the cells
  // it holds (no other part's box lies in them).
  struct Part {
    PixelRect box;
    int filled = 0;
    int column0 = 0, column1 = 0, row0 = 0, row1 = 0;
    bool joined_away = false;
  };
  // Adds `cell_box` (cell row, column) to the part the row is building, or
  // starts a part.
  void AddToRow(int row, int column, const PixelRect& cell_box, int first_of_row);
  // Joins the part `lower`, just built in its row, into the one holding
  // cells above it, when worth it and no third part's cells are in between.
  void JoinDown(int lower);
  bool Worth(const Part& a, const Part& b) const;
  // Rows and columns of cells, inclusive (none where a range is empty).
  struct CellRange {
    int row0, row1, column0, column1;
  };
  // Whether a part other than a and b holds one of the cells, and the cells
  // given to a part.
  bool HeldByAnother(const CellRange& cells, int a, int b) const;
  void Own(const CellRange& cells, int index);

  int cost_ = 0;  // of a part, in frame pixels
  int part_count_ = 0;
  std::array<Part, kCellRows * kCellColumns> parts_;
  std::array<int16_t, kCellRows * kCellColumns> owner_;  // part index per cell, -1: none
};

}  // namespace glw::hosts::picture
