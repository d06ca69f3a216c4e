#include "hosts/picture/screen_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace glw::platform::picture {

CursorMark VisibleCursor(const ScreenState& s, bool blink_on) {
  if (s.graphics || !s.cursor_visible || !blink_on) return {};
  int row = s.cursor_row, col = s.cursor_col;
  if (col > kColumns) {  // the move to the next row is pending
    if (row >= s.rows) return {};
    ++row;
    col = 1;
  }
  if (row < 1 || row > s.rows || col < 1) return {};
  return {row, col};
}

int PictureHeight(const ScreenState& s) {
  return s.graphics ? kGraphicsHeight : std::clamp(s.rows, 1, kMaxRows) * kCellHeight;
}

ScreenPicture::ScreenPicture()
    : frame_(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF000000u),
      text_colors_(TextColors(false)),
      graphics_colors_(GraphicsColors(kDefaultPalette)),
      converted_pixels_(static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight, 0) {}

void ScreenPicture::SetMonochrome(bool monochrome) {
  text_colors_ = TextColors(monochrome);
  full_redraw_ = true;
}

bool ScreenPicture::ShapeChanged() const {
  return g_screen.graphics != drawn_graphics_ || PictureHeight(g_screen) != drawn_height_;
}

bool ScreenPicture::Outdated(CursorMark cursor) const {
  return g_screen.changes.Any() || full_redraw_ || ShapeChanged() || cursor != drawn_cursor_;
}

FrameParts ScreenPicture::Update(CursorMark cursor) {
  ScreenState& s = g_screen;
  ScreenChanges& changes = s.changes;
  const bool full = full_redraw_ || changes.mode || ShapeChanged();
  FrameParts parts;
  if (s.graphics) {
    if (full || changes.palette) {
      graphics_colors_ = GraphicsColors(s.palette);
      ConvertPixels(s, 0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1, graphics_colors_,
                    frame_.data());
      std::copy(s.pixels.begin(), s.pixels.end(), converted_pixels_.begin());
      parts.Add(PixelRect{0, 0, kGraphicsWidth, kGraphicsHeight});
    } else {
      MeasureChangedTiles(changes);
      // Joined at a higher cost until the parts fit; at the frame's area
      // they are at most one a cell row, which always fit.
      static_assert(kCellRows <= kMostFrameParts);
      for (int cost = part_cost_; !joiner_.Join(changes.dirty_tiles, cell_boxes_, cost, parts);
           cost *= 4) {
      }
      for (int i = 0; i < parts.count; ++i) {
        const PixelRect& r = parts.rects[static_cast<size_t>(i)];
        ConvertPixels(s, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, graphics_colors_, frame_.data());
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
        ConvertTextRow(s, row, text_colors_, row == cursor.row ? cursor.col : 0, frame_.data());
        if (run_from == 0) run_from = row;
      } else if (run_from != 0) {
        parts.Add(PixelRect{0, (run_from - 1) * kCellHeight, kFrameWidth,
                            (row - run_from) * kCellHeight});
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

void ScreenPicture::MeasureChangedTiles(ScreenChanges& changes) {
  static_assert(kTileSize == 2 * kCellSize && kCellSize == sizeof(uint64_t));
  for (int row = 0; row < kTileRows; ++row) {
    uint64_t& marks = changes.dirty_tiles[static_cast<size_t>(row)];
    for (uint64_t left = marks; left != 0; left &= left - 1) {
      const int column = std::countr_zero(left);
      bool differs = false;
      for (int cell = 0; cell < 4; ++cell) {
        // The cells of the tile: top left, top right, bottom left, bottom right.
        const int cell_row = row * 2 + cell / 2, cell_column = column * 2 + cell % 2;
        const size_t first = static_cast<size_t>(cell_row * kCellSize) * kGraphicsWidth +
                             static_cast<size_t>(cell_column * kCellSize);
        int x0 = kCellSize, y0 = kCellSize, x1 = -1, y1 = -1;  // inclusive, within the cell
        for (int line = 0; line < kCellSize; ++line) {
          uint8_t* shown = &converted_pixels_[first + static_cast<size_t>(line) * kGraphicsWidth];
          const uint8_t* now = &g_screen.pixels[first + static_cast<size_t>(line) * kGraphicsWidth];
          uint64_t shown_word = 0, now_word = 0;
          std::memcpy(&shown_word, shown, kCellSize);
          std::memcpy(&now_word, now, kCellSize);
          const uint64_t differ = shown_word ^ now_word;
          if (differ == 0) continue;
          x0 = std::min(x0, FirstDiffering(differ));
          y0 = std::min(y0, line);
          x1 = std::max(x1, LastDiffering(differ));
          y1 = line;
          std::memcpy(shown, now, kCellSize);
        }
        PixelRect& box = cell_boxes_[static_cast<size_t>(cell_row * kCellColumns + cell_column)];
        box = PixelRect{};  // every cell of a marked tile is read
        if (x1 < 0) continue;
        differs = true;
        box = PixelRect{cell_column * kCellSize + x0, cell_row * kCellSize + y0, x1 - x0 + 1,
                        y1 - y0 + 1};
      }
      if (!differs) marks &= ~(uint64_t{1} << column);
    }
  }
}

FrameParts ScreenPicture::Paint(const FrameParts& changed, bool whole, uint32_t* pixels, int out_w,
                                int out_h, int pitch) {
  const PictureLayout layout = FitPicture(out_w, out_h, kFrameWidth, drawn_height_);
  part_cost_ = PartCost(layout.scale, kPartAloneCost);
  FrameParts written;
  if (whole) ClearLetterbox(layout, out_w, out_h, pixels, pitch);
  if (whole || layout.scale < 1) {
    written.Add(ScalePicture(frame_.data(), kFrameWidth, drawn_height_,
                             PixelRect{0, 0, kFrameWidth, drawn_height_}, layout, pixels, pitch));
    return written;
  }
  for (int i = 0; i < changed.count; ++i) {
    written.Add(ScalePicture(frame_.data(), kFrameWidth, drawn_height_,
                             changed.rects[static_cast<size_t>(i)], layout, pixels, pitch));
  }
  return written;
}

}  // namespace glw::platform::picture
