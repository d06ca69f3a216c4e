#include "hosts/picture/screen_picture.h"

#include <algorithm>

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
      graphics_colors_(GraphicsColors(kDefaultPalette)) {}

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

PixelRect ScreenPicture::Update(CursorMark cursor) {
  ScreenState& s = g_screen;
  ScreenChanges& changes = s.changes;
  const bool full = full_redraw_ || changes.mode || ShapeChanged();
  int x0 = kFrameWidth, y0 = kFrameHeight, x1 = -1, y1 = -1;
  if (s.graphics) {
    if (full || changes.palette) {
      graphics_colors_ = GraphicsColors(s.palette);
      ConvertPixels(s, 0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1, graphics_colors_,
                    frame_.data());
      x0 = y0 = 0;
      x1 = kGraphicsWidth - 1;
      y1 = kGraphicsHeight - 1;
    } else if (changes.x_max >= 0) {
      x0 = std::max(changes.x_min, 0);
      y0 = std::max(changes.y_min, 0);
      x1 = std::min(changes.x_max, kGraphicsWidth - 1);
      y1 = std::min(changes.y_max, kGraphicsHeight - 1);
      if (x0 <= x1 && y0 <= y1) ConvertPixels(s, x0, y0, x1, y1, graphics_colors_, frame_.data());
    }
  } else {
    uint64_t rows = full ? ~uint64_t{0} : changes.dirty_rows;
    if (cursor != drawn_cursor_) {
      if (drawn_cursor_.row > 0) rows |= uint64_t{1} << (drawn_cursor_.row - 1);
      if (cursor.row > 0) rows |= uint64_t{1} << (cursor.row - 1);
    }
    for (int row = 1; row <= s.rows; ++row) {
      if ((rows >> (row - 1) & 1) == 0) continue;
      ConvertTextRow(s, row, text_colors_, row == cursor.row ? cursor.col : 0, frame_.data());
      x0 = 0;
      x1 = kFrameWidth - 1;
      y0 = std::min(y0, (row - 1) * kCellHeight);
      y1 = std::max(y1, row * kCellHeight - 1);
    }
  }
  drawn_graphics_ = s.graphics;
  drawn_height_ = PictureHeight(s);
  drawn_cursor_ = cursor;
  changes.Clear();
  full_redraw_ = false;
  if (x1 < x0 || y1 < y0) return {};
  return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

PixelRect ScreenPicture::Paint(PixelRect changed, bool whole, uint32_t* pixels, int out_w,
                               int out_h, int pitch) const {
  const PictureLayout layout = FitPicture(out_w, out_h, kFrameWidth, drawn_height_);
  if (whole) {
    changed = PixelRect{0, 0, kFrameWidth, drawn_height_};
    ClearLetterbox(layout, out_w, out_h, pixels, pitch);
  }
  return ScalePicture(frame_.data(), kFrameWidth, drawn_height_, changed, layout, pixels, pitch);
}

}  // namespace glw::platform::picture
