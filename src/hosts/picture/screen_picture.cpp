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

PixelRect FrameParts::Box() const {
  if (count == 0) return {};
  int x0 = rects[0].x, y0 = rects[0].y, x1 = x0 + rects[0].w, y1 = y0 + rects[0].h;
  for (int i = 1; i < count; ++i) {
    const PixelRect& r = rects[static_cast<size_t>(i)];
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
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
      std::array<ScreenRect, kMostFrameParts> tiles;
      const int count = ChangedRects(changes, tiles.data(), kMostFrameParts);
      for (int i = 0; i < count; ++i) {
        const PixelRect r = ChangedWithin(changes, tiles[static_cast<size_t>(i)]);
        if (r.w <= 0) continue;
        ConvertPixels(s, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, graphics_colors_, frame_.data());
        parts.Add(r);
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

void ScreenPicture::MeasureChangedTiles(ScreenChanges& changes) {
  for (int row = 0; row < kTileRows; ++row) {
    uint64_t& marks = changes.dirty_tiles[static_cast<size_t>(row)];
    for (uint64_t left = marks; left != 0; left &= left - 1) {
      const int column = std::countr_zero(left);
      const size_t first = static_cast<size_t>(row * kTileSize) * kGraphicsWidth +
                           static_cast<size_t>(column * kTileSize);
      TileBox box{kTileSize, kTileSize, -1, -1};
      for (int line = 0; line < kTileSize; ++line) {
        uint8_t* shown = &converted_pixels_[first + static_cast<size_t>(line) * kGraphicsWidth];
        const uint8_t* now = &g_screen.pixels[first + static_cast<size_t>(line) * kGraphicsWidth];
        if (std::memcmp(now, shown, kTileSize) == 0) continue;
        int from = 0, to = kTileSize - 1;
        while (now[from] == shown[from]) ++from;
        while (now[to] == shown[to]) --to;
        box = TileBox{std::min(box.x0, from), std::min(box.y0, line), std::max(box.x1, to), line};
        std::memcpy(shown, now, kTileSize);
      }
      if (box.x1 < 0) marks &= ~(uint64_t{1} << column);
      tile_boxes_[static_cast<size_t>(row * kTileColumns + column)] = box;
    }
  }
}

PixelRect ScreenPicture::ChangedWithin(const ScreenChanges& changes, const ScreenRect& r) const {
  int x0 = kGraphicsWidth, y0 = kGraphicsHeight, x1 = -1, y1 = -1;
  for (int row = r.y / kTileSize; row < (r.y + r.h) / kTileSize; ++row) {
    const uint64_t marks = changes.dirty_tiles[static_cast<size_t>(row)];
    for (int column = r.x / kTileSize; column < (r.x + r.w) / kTileSize; ++column) {
      if ((marks >> column & 1) == 0) continue;
      const TileBox& box = tile_boxes_[static_cast<size_t>(row * kTileColumns + column)];
      x0 = std::min(x0, column * kTileSize + box.x0);
      y0 = std::min(y0, row * kTileSize + box.y0);
      x1 = std::max(x1, column * kTileSize + box.x1);
      y1 = std::max(y1, row * kTileSize + box.y1);
    }
  }
  if (x1 < x0) return {};
  return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

FrameParts ScreenPicture::Paint(const FrameParts& changed, bool whole, uint32_t* pixels, int out_w,
                                int out_h, int pitch) const {
  const PictureLayout layout = FitPicture(out_w, out_h, kFrameWidth, drawn_height_);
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
