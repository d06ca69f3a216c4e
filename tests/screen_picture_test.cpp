// The screen model as a picture: an update converts only what the change
// marks name, tile by tile, and the picture paints into a target of any size.
#include "hosts/picture/screen_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace glw::platform::picture {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

TEST(ScreenPictureTest, UpdateConvertsTheChangedRowAndTheCursorsCells) {
  ResetScreen(25, 3);
  ScreenPicture picture;
  picture.Update({});
  EXPECT_FALSE(picture.Outdated({}));
  EXPECT_EQ(picture.Height(), 25 * kCellHeight);

  SetCursor(7, 3);
  SetColor(14, 1);
  WriteText("x");
  EXPECT_TRUE(picture.Outdated({}));
  PixelRect row = picture.Update({}).Box();
  EXPECT_EQ(row.y, 6 * kCellHeight);
  EXPECT_EQ(row.h, kCellHeight);
  EXPECT_EQ(row.w, kFrameWidth);

  // The cursor reaching row 2 and leaving it again redraws only that row.
  PixelRect cursor = picture.Update({2, 5}).Box();
  EXPECT_EQ(cursor.y, kCellHeight);
  EXPECT_EQ(cursor.h, kCellHeight);
  EXPECT_FALSE(picture.Outdated({2, 5}));
  EXPECT_EQ(picture.Update({}).Box().y, kCellHeight);

  EnterGraphicsScreen();
  EXPECT_TRUE(picture.ShapeChanged());
  PixelRect all = picture.Update({}).Box();
  EXPECT_EQ(all.w, kGraphicsWidth);
  EXPECT_EQ(all.h, kGraphicsHeight);
  EXPECT_EQ(picture.Height(), kGraphicsHeight);
}

// Scattered dots are converted and painted as a few small parts, not as the
// box around them; a palette change is one part, everything.
TEST(ScreenPictureTest, ScatteredDrawingIsUpdatedAndPaintedTileByTile) {
  ResetScreen(25, 3);
  EnterGraphicsScreen();
  ScreenPicture picture;
  picture.Update({});
  PlotPoint(5, 5, 12);
  PlotPoint(630, 470, 12);
  PlotPoint(320, 240, 9);
  const FrameParts parts = picture.Update({});
  ASSERT_EQ(parts.count, 3);
  int area = 0;
  for (int i = 0; i < parts.count; ++i) area += parts.rects[i].w * parts.rects[i].h;
  EXPECT_EQ(area, 3 * kTileSize * kTileSize);
  const uint32_t red = picture.Frame()[5 * kFrameWidth + 5];
  EXPECT_NE(red, kBlack);

  // At twice the size, each part lands as its own doubled square.
  const int w = 2 * kFrameWidth, h = 2 * kGraphicsHeight;
  std::vector<uint32_t> target(static_cast<size_t>(w) * h, 0x12345678u);
  const FrameParts out = picture.Paint(parts, false, target.data(), w, h, w);
  ASSERT_EQ(out.count, 3);
  EXPECT_EQ(out.rects[0].x, 2 * parts.rects[0].x);
  EXPECT_EQ(out.rects[0].w, 2 * kTileSize);
  EXPECT_EQ(target[static_cast<size_t>(11) * w + 11], red);
  EXPECT_EQ(target[static_cast<size_t>(200) * w + 400], 0x12345678u);  // untouched between

  SetPaletteEntry(1, 0);
  const FrameParts all = picture.Update({});
  ASSERT_EQ(all.count, 1);
  EXPECT_EQ(all.rects[0].w, kGraphicsWidth);
  EXPECT_EQ(all.rects[0].h, kGraphicsHeight);
}

TEST(ScreenPictureTest, VisibleCursorFollowsTheBlinkAndAPendingLineFeed) {
  ResetScreen(25, 3);
  ShowCursor(true);
  SetCursor(4, 9);
  EXPECT_EQ(VisibleCursor(g_screen, true), (CursorMark{4, 9}));
  EXPECT_EQ(VisibleCursor(g_screen, false), CursorMark{});
  g_screen.cursor_col = kColumns + 1;  // the last column written, the move pending
  EXPECT_EQ(VisibleCursor(g_screen, true), (CursorMark{5, 1}));
  g_screen.cursor_row = 25;
  EXPECT_EQ(VisibleCursor(g_screen, true), CursorMark{});
}

TEST(ScreenPictureTest, PaintsIntoATargetOfAnySize) {
  ResetScreen(25, 3);
  SetCursor(1, 1);
  SetColor(15, 4);
  WriteText(" ");
  ScreenPicture picture;
  picture.Update({});
  const uint32_t red = picture.Frame()[0];
  ASSERT_NE(red, kBlack);
  // 1300 x 900: scale 2 (1280 x 800), letterbox 10 px left and 50 px on top.
  const int w = 1300, h = 900;
  std::vector<uint32_t> target(static_cast<size_t>(w) * h, 0x12345678u);
  PixelRect out = picture.Paint({}, true, target.data(), w, h, w).Box();
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 50);
  EXPECT_EQ(out.w, 1280);
  EXPECT_EQ(out.h, 800);
  EXPECT_EQ(target[0], kBlack);
  EXPECT_EQ(target[static_cast<size_t>(50) * w + 9], kBlack);
  // The first cell's background, doubled.
  for (int y : {50, 51}) {
    for (int x : {10, 11}) EXPECT_EQ(target[static_cast<size_t>(y) * w + x], red) << x << "," << y;
  }
  EXPECT_EQ(target[static_cast<size_t>(h - 1) * w + w - 1], kBlack);
}

}  // namespace
}  // namespace glw::platform::picture
