// The parts of a frame that a host sends its display, and how they are cut.
//
// Sending a part costs a display a fixed amount (a request, its set-up)
// plus its pixels. Scattered drawing marks many tiles, each with a small box
// of changed pixels; one part a tile would be a flood of requests, one box
// around a run of tiles would send mostly unchanged pixels. PartJoiner
// starts from the tiles' boxes and joins neighbours while the unchanged
// pixels the joined box adds cost less than the part it saves; at a larger
// scale every frame pixel is more display pixels, so it joins less.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/picture/picture_scaling.h"
#include "machine/screen.h"

namespace glw::platform::picture {

// Rectangles that do not overlap, few enough for one request to a display
// (SDL_UpdateWindowSurfaceRects, XShmPutImage per part).
inline constexpr int kMostFrameParts = 1024;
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

// The marked tiles (as ScreenChanges::dirty_tiles) and, for each marked tile
// (index row x kTileColumns + column), the box of its changed pixels in
// frame coordinates, within the tile.
using TileMarks = std::array<uint64_t, kTileRows>;
using TileBoxes = std::array<PixelRect, kTileRows * kTileColumns>;

class PartJoiner {
 public:
  // The parts that cover every tile box, joined where the unchanged pixels
  // a join adds are at most `part_cost`. False when the parts are more than
  // a FrameParts holds (the caller then joins at a higher cost; at the
  // frame's area or more every join is worth it, so each tile row starts
  // one part and there are at most kTileRows).
  bool Join(const TileMarks& marks, const TileBoxes& boxes, int part_cost, FrameParts& out);

 private:
  // A part: the box sent, the changed-box pixels within it, and the tiles
  // it holds (no other part's box lies in them).
  struct Part {
    PixelRect box;
    int filled = 0;
    int column0 = 0, column1 = 0, row0 = 0, row1 = 0;
    bool joined_away = false;
  };
  // Adds `tile_box` (tile row, column) to the part the row is building, or
  // starts a part.
  void AddToRow(int row, int column, const PixelRect& tile_box, int first_of_row);
  // Joins the part `lower`, just built in its row, into the one holding
  // tiles above it, when worth it and no third part's tiles are in between.
  void JoinDown(int lower);
  bool Worth(const Part& a, const Part& b) const;
  void Own(const Part& part, int index);

  int cost_ = 0;  // of a part, in frame pixels
  int part_count_ = 0;
  std::array<Part, kTileRows * kTileColumns> parts_;
  std::array<int16_t, kTileRows * kTileColumns> owner_;  // part index per tile, -1: none
};

}  // namespace glw::platform::picture
