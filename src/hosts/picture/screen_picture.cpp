#include "hosts/picture/screen_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace glw::hosts::picture {

CursorMark VisibleCursor(const machine::ScreenState& s, bool blink_on) {
  if (s.graphics || !s.cursor_visible || !blink_on) return {};
  int row = s.cursor_row, col = s.cursor_col;
  if (col > machine::kColumns) {  // the move to the next row is pending
    if (row >= s.rows) return {};
    ++row;
    col = 1;
  }
  if (row < 1 || row > s.rows || col < 1) return {};
  return {row, col};
}

int PictureHeight(const machine::ScreenState& s) {
  return s.graphics ? machine::kGraphicsHeight
                    : std::clamp(s.rows, 1, machine::kMaxRows) * machine::kCellHeight;
}

ScreenPicture::ScreenPicture(PixelOrder order)
    : order_(order),
      text_colors_(InOrder(TextColors(false))),
      graphics_colors_(InOrder(GraphicsColors(machine::kDefaultPalette))),
      converted_pixels_(static_cast<size_t>(machine::kGraphicsWidth) * machine::kGraphicsHeight,
                        0) {}

void ScreenPicture::ShareFrame(uint32_t* pixels) {
  frame_ = pixels;
  // Nobody reads the picture's own copy meanwhile: its memory goes.
  std::vector<uint32_t>().swap(own_frame_);
  full_redraw_ = true;
}

uint32_t* ScreenPicture::WritableFrame() {
  if (frame_ == nullptr) {
    own_frame_.assign(static_cast<size_t>(kFrameWidth) * kFrameHeight,
                      InOrder(TextColors(false))[0]);
    frame_ = own_frame_.data();
  }
  return frame_;
}

ColorTable ScreenPicture::InOrder(const ColorTable& argb) const {
  return order_ == PixelOrder::kRgbaBytes ? InRgbaByteOrder(argb) : argb;
}

void ScreenPicture::SetMonochrome(bool monochrome) {
  text_colors_ = InOrder(TextColors(monochrome));
  full_redraw_ = true;
}

bool ScreenPicture::ShapeChanged() const {
  return machine::g_screen.graphics != drawn_graphics_ ||
         PictureHeight(machine::g_screen) != drawn_height_;
}

bool ScreenPicture::Outdated(CursorMark cursor) const {
  return machine::g_screen.changes.Any() || full_redraw_ || ShapeChanged() ||
         cursor != drawn_cursor_;
}

FrameParts ScreenPicture::Update(CursorMark cursor) {
  uint32_t* frame = WritableFrame();
  machine::ScreenState& s = machine::g_screen;
  machine::ScreenChanges& changes = s.changes;
  const bool full = full_redraw_ || changes.mode || ShapeChanged();
  FrameParts parts;
  if (s.graphics) {
    if (full || changes.palette) {
      graphics_colors_ = InOrder(GraphicsColors(s.palette));
      ConvertPixels(s, 0, 0, machine::kGraphicsWidth - 1, machine::kGraphicsHeight - 1,
                    graphics_colors_, frame);
      std::copy(s.pixels.begin(), s.pixels.end(), converted_pixels_.begin());
      parts.Add(PixelRect{0, 0, machine::kGraphicsWidth, machine::kGraphicsHeight});
    } else {
      // The changed pixels alone are converted; the parts that are sent
      // hold unchanged ones too, which the frame already shows.
      ConvertChangedTiles(changes, frame);
      // Joined at a higher cost until the parts fit; at the frame's area
      // they are at most one a cell row, which always fit.
      static_assert(kCellRows <= kMostFrameParts);
      for (int cost = part_cost_; !joiner_.Join(changes.dirty_tiles, cell_boxes_, cost, parts);
           cost *= 4) {
      }
    }
  } else {
    uint64_t rows = full ? ~uint64_t{0} : changes.dirty_rows;
    if (cursor != drawn_cursor_) {
      if (drawn_cursor_.row > 0) rows |= uint64_t{1} << (drawn_cursor_.row - 1);
      if (cursor.row > 0) rows |= uint64_t{1} << (cursor.row - 1);
    }
    // Neighbouring changed rows make one part.
    int run_from = 0;
    for (int row = 1; row <= s.rows + 1; ++row) {
      const bool changed = row <= s.rows && (rows >> (row - 1) & 1) != 0;
      if (changed) {
        ConvertTextRow(s, row, text_colors_, row == cursor.row ? cursor.col : 0, frame);
        if (run_from == 0) run_from = row;
      } else if (run_from != 0) {
        parts.Add(PixelRect{0, (run_from - 1) * machine::kCellHeight, kFrameWidth,
                            (row - run_from) * machine::kCellHeight});
        run_from = 0;
      }
    }
  }
  drawn_graphics_ = s.graphics;
  drawn_height_ = PictureHeight(s);
  drawn_cursor_ = cursor;
  changes.Clear();
  full_redraw_ = false;
  return parts;
}

namespace {

// Where the first and the last of eight pixels differ, in a word with a
// byte set for each differing pixel.
int FirstDiffering(uint64_t differ) {
  return (std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                     : std::countl_zero(differ)) /
         8;
}
int LastDiffering(uint64_t differ) {
  return kCellSize - 1 -
         (std::endian::native == std::endian::little ? std::countl_zero(differ)
                                                     : std::countr_zero(differ)) /
             8;
}

}  // namespace

void ScreenPicture::ConvertChangedTiles(machine::ScreenChanges& changes, uint32_t* frame) {
  static_assert(machine::kTileSize == 2 * kCellSize && kCellSize == sizeof(uint64_t));
  // The differing pixels' span in each cell of the tile row's two cell rows,
  // inclusive and within the cell (x1 < 0: none yet).
  struct Span {
    int x0 = kCellSize, y0 = kCellSize, x1 = -1, y1 = -1;
  };
  // Only the spans of differing tiles change, and those are reset as their
  // boxes are taken.
  std::array<Span, 2 * kCellColumns> spans;
  const PixelPairs& pairs = PairsOf(graphics_colors_);
  for (int row = 0; row < machine::kTileRows; ++row) {
    uint64_t& marks = changes.dirty_tiles[static_cast<size_t>(row)];
    if (marks == 0) continue;
    uint64_t differing = 0;
    // Line by line across the marked tiles, so that both pictures are read
    // in memory order: the whole of them is often marked, and read cell by
    // cell, each line of a cell would be a new cache line to wait for. Only
    // lines something was drawn on are read.
    for (uint32_t lines = changes.dirty_lines[static_cast<size_t>(row)]; lines != 0;
         lines &= lines - 1) {
      const int line = std::countr_zero(lines);
      const size_t at =
          static_cast<size_t>(row * machine::kTileSize + line) * machine::kGraphicsWidth;
      uint8_t* shown_line = &converted_pixels_[at];
      const uint8_t* now_line = &machine::g_screen.pixels[at];
      uint32_t* frame_line =
          frame + static_cast<size_t>(row * machine::kTileSize + line) * kFrameWidth;
      const int cell_line = line % kCellSize;
      Span* line_spans = &spans[static_cast<size_t>(line / kCellSize * kCellColumns)];
      // A run of neighbouring marked tiles at a time: adding the run's
      // lowest bit carries through it, and the and then clears it.
      for (uint64_t left = marks; left != 0; left &= left + (left & (~left + 1))) {
        const int first = std::countr_zero(left);
        const int end = 2 * (first + std::countr_one(left >> first));
        // Most lines of marked tiles hold no change (one square marks its
        // tile's sixteen): the library's comparison passes them quickest.
        if (std::memcmp(shown_line + 2 * first * kCellSize, now_line + 2 * first * kCellSize,
                        static_cast<size_t>(end - 2 * first) * kCellSize) == 0) {
          continue;
        }
        for (int cell_column = 2 * first; cell_column < end; ++cell_column) {
          uint8_t* shown = shown_line + cell_column * kCellSize;
          const uint8_t* now = now_line + cell_column * kCellSize;
          uint64_t shown_word = 0, now_word = 0;
          std::memcpy(&shown_word, shown, kCellSize);
          std::memcpy(&now_word, now, kCellSize);
          const uint64_t differ = shown_word ^ now_word;
          if (differ == 0) continue;
          Span& span = line_spans[cell_column];
          span.x0 = std::min(span.x0, FirstDiffering(differ));
          span.y0 = std::min(span.y0, cell_line);
          span.x1 = std::max(span.x1, LastDiffering(differ));
          span.y1 = cell_line;
          std::memcpy(shown, now, kCellSize);
          ConvertPixelPairs(now, kCellSize, pairs, frame_line + cell_column * kCellSize);
          differing |= uint64_t{1} << (cell_column / 2);
        }
      }
    }
    // Every cell of a differing tile gets its box, empty where nothing
    // differs; the other tiles leave the marks.
    for (uint64_t left = differing; left != 0; left &= left - 1) {
      const int column = std::countr_zero(left);
      for (int cell = 0; cell < 4; ++cell) {
        const int half = cell / 2, cell_column = column * 2 + cell % 2;
        const int cell_row = row * 2 + half;
        Span& span = spans[static_cast<size_t>(half * kCellColumns + cell_column)];
        PixelRect& box = cell_boxes_[static_cast<size_t>(cell_row * kCellColumns + cell_column)];
        box = span.x1 < 0
                  ? PixelRect{}
                  : PixelRect{cell_column * kCellSize + span.x0, cell_row * kCellSize + span.y0,
                              span.x1 - span.x0 + 1, span.y1 - span.y0 + 1};
        span = Span{};
      }
    }
    marks = differing;
  }
}

FrameParts ScreenPicture::Paint(const FrameParts& changed, bool whole, uint32_t* pixels, int out_w,
                                int out_h, int pitch) {
  const uint32_t* frame = WritableFrame();
  const PictureLayout layout = FitPicture(out_w, out_h, kFrameWidth, ShownHeight());
  part_cost_ = PartCost(layout.scale, kPartAloneCost);
  FrameParts written;
  if (whole) ClearLetterbox(layout, out_w, out_h, pixels, pitch);
  if (whole || layout.scale < 1) {
    written.Add(ScalePicture(frame, kFrameWidth, drawn_height_,
                             PixelRect{0, 0, kFrameWidth, drawn_height_}, layout, pixels, pitch));
    return written;
  }
  for (int i = 0; i < changed.count; ++i) {
    written.Add(ScalePicture(frame, kFrameWidth, drawn_height_,
                             changed.rects[static_cast<size_t>(i)], layout, pixels, pitch));
  }
  return written;
}

}  // namespace glw::hosts::picture
