// The screen model as a picture: an update converts only what the change
// marks name, tile by tile, and the picture paints into a target of any size.
#include "hosts/picture/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace glw::hosts::picture {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

TEST(ScreenPictureTest, UpdateConvertsTheChangedRowAndTheCursorsCells) {
  machine::ResetScreen(25, 3);
  ScreenPicture picture;
  picture.Update({});
  EXPECT_FALSE(picture.Outdated({}));
  EXPECT_EQ(picture.Height(), 25 * machine::kCellHeight);

  machine::SetCursor(7, 3);
  machine::SetColor(14, 1);
  machine::WriteText("x");
  EXPECT_TRUE(picture.Outdated({}));
  PixelRect row = picture.Update({}).Box();
  EXPECT_EQ(row.y, 6 * machine::kCellHeight);
  EXPECT_EQ(row.h, machine::kCellHeight);
  EXPECT_EQ(row.w, kFrameWidth);

  // The cursor reaching row 2 and leaving it again redraws only that row.
  PixelRect cursor = picture.Update({2, 5}).Box();
  EXPECT_EQ(cursor.y, machine::kCellHeight);
  EXPECT_EQ(cursor.h, machine::kCellHeight);
  EXPECT_FALSE(picture.Outdated({2, 5}));
  EXPECT_EQ(picture.Update({}).Box().y, machine::kCellHeight);

  machine::EnterGraphicsScreen();
  EXPECT_TRUE(picture.ShapeChanged());
  PixelRect all = picture.Update({}).Box();
  EXPECT_EQ(all.w, machine::kGraphicsWidth);
  EXPECT_EQ(all.h, machine::kGraphicsHeight);
  EXPECT_EQ(picture.Height(), machine::kGraphicsHeight);
}

// Scattered dots are converted and painted as a few small parts (each the
// pixels that differ), not as the box around them; a shape drawn again over
// itself is no part; a palette change is one part, everything.
TEST(ScreenPictureTest, ScatteredDrawingIsUpdatedAndPaintedTileByTile) {
  machine::ResetScreen(25, 3);
  machine::EnterGraphicsScreen();
  ScreenPicture picture;
  picture.Update({});
  machine::PlotPoint(5, 5, 12);
  machine::PlotPoint(630, 470, 12);
  machine::PlotPoint(320, 240, 9);
  machine::PlotPoint(322, 243, 9);  // the same tile as the one before
  const FrameParts parts = picture.Update({});
  ASSERT_EQ(parts.count, 3);
  EXPECT_EQ(parts.rects[0], (PixelRect{5, 5, 1, 1}));
  EXPECT_EQ(parts.rects[1], (PixelRect{320, 240, 3, 4}));
  EXPECT_EQ(parts.rects[2], (PixelRect{630, 470, 1, 1}));
  const uint32_t red = picture.Frame()[5 * kFrameWidth + 5];
  EXPECT_NE(red, kBlack);

  // At twice the size, each part lands as its own doubled square.
  const int w = 2 * kFrameWidth, h = 2 * machine::kGraphicsHeight;
  std::vector<uint32_t> target(static_cast<size_t>(w) * h, 0x12345678u);
  const FrameParts out = picture.Paint(parts, false, target.data(), w, h, w);
  ASSERT_EQ(out.count, 3);
  EXPECT_EQ(out.rects[0], (PixelRect{10, 10, 2, 2}));
  for (int y : {10, 11}) {
    for (int x : {10, 11}) EXPECT_EQ(target[static_cast<size_t>(y) * w + x], red);
  }
  EXPECT_EQ(target[static_cast<size_t>(12) * w + 12], 0x12345678u);  // untouched beside it

  // A long diagonal line marks its whole box; only the tiles it crossed
  // are parts.
  machine::DrawLine(0, 0, 479, 479, 7);
  const FrameParts line = picture.Update({});
  int area = 0;
  for (int i = 0; i < line.count; ++i) area += line.rects[i].w * line.rects[i].h;
  EXPECT_LE(area, 2 * 30 * machine::kTileSize * machine::kTileSize);
  EXPECT_GE(area, 480);

  machine::FillRect(100, 100, 200, 150, 3);
  EXPECT_EQ(picture.Update({}).Box(), (PixelRect{100, 100, 101, 51}));
  machine::FillRect(100, 100, 200, 150, 3);  // the same again: marked, but nothing differs
  EXPECT_TRUE(machine::g_screen.changes.Any());
  EXPECT_TRUE(picture.Update({}).Empty());

  machine::SetPaletteEntry(1, 0);
  const FrameParts all = picture.Update({});
  ASSERT_EQ(all.count, 1);
  EXPECT_EQ(all.rects[0], (PixelRect{0, 0, machine::kGraphicsWidth, machine::kGraphicsHeight}));
}

// Random drawing in few colours (so that pixels often change back), frame
// after frame: every pixel that differs from the frame before lies in one of
// the parts, each edge of a part holds such a pixel (a part is joined from
// the boxes of what differs, never larger), no two parts overlap, and the
// frame is what a fresh picture converts of the whole screen.
TEST(ScreenPictureTest, RandomDrawingIsSentWhereItDiffersAndKeepsTheFrameWhole) {
  machine::ResetScreen(25, 3);
  machine::EnterGraphicsScreen();
  ScreenPicture picture;
  picture.Update({});
  std::mt19937 random(11);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int frame = 0; frame < 150; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const auto before = machine::g_screen.pixels;
    for (int drawn = below(12); drawn >= 0; --drawn) {
      const int x = below(machine::kGraphicsWidth), y = below(machine::kGraphicsHeight),
                color = below(3);
      switch (below(5)) {
        case 0:
          machine::FillRect(x, y, x + below(40), y + below(40), color);
          break;
        case 1:
          machine::DrawLine(x, y, below(machine::kGraphicsWidth), below(machine::kGraphicsHeight),
                            color);
          break;
        case 2:
          machine::DrawCircle(x, y, 1 + below(60), color);
          break;
        default:
          for (int dot = 0; dot < 30; ++dot) {
            machine::PlotPoint(x + below(48) - 24, y + below(48) - 24, below(3));
          }
      }
    }
    const FrameParts parts = picture.Update({});
    auto differs = [&before](int x, int y) {
      const size_t at = static_cast<size_t>(y) * machine::kGraphicsWidth + static_cast<size_t>(x);
      return before[at] != machine::g_screen.pixels[at];
    };
    for (int i = 0; i < parts.count; ++i) {
      const PixelRect& a = parts.rects[static_cast<size_t>(i)];
      bool top = false, bottom = false, left = false, right = false;
      for (int x = a.x; x < a.x + a.w; ++x) {
        top = top || differs(x, a.y);
        bottom = bottom || differs(x, a.y + a.h - 1);
      }
      for (int y = a.y; y < a.y + a.h; ++y) {
        left = left || differs(a.x, y);
        right = right || differs(a.x + a.w - 1, y);
      }
      EXPECT_TRUE(top && bottom && left && right)
          << "part " << i << " at " << a.x << "," << a.y << " " << a.w << "x" << a.h
          << " is larger than what differs";
      for (int j = i + 1; j < parts.count; ++j) {
        const PixelRect& b = parts.rects[static_cast<size_t>(j)];
        EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
            << "parts " << i << " and " << j;
      }
    }
    int uncovered = 0;
    for (int y = 0; y < machine::kGraphicsHeight; ++y) {
      for (int x = 0; x < machine::kGraphicsWidth; ++x) {
        if (!differs(x, y)) continue;
        bool covered = false;
        for (int i = 0; i < parts.count && !covered; ++i) {
          const PixelRect& r = parts.rects[static_cast<size_t>(i)];
          covered = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        }
        if (!covered && uncovered++ == 0)
          ADD_FAILURE() << "pixel " << x << "," << y << " in no part";
      }
    }
    EXPECT_EQ(uncovered, 0);
    ScreenPicture fresh;
    fresh.Update({});
    ASSERT_TRUE(
        std::equal(picture.Frame(), picture.Frame() + kFrameWidth * kFrameHeight, fresh.Frame()));
  }
}

// A frame kept in memory the host provides (what a display server reads)
// is converted whole there at the next update and then follows the model
// as the picture's own would; given back, the picture converts into its
// own memory again, whole.
TEST(ScreenPictureTest, AFrameInTheHostsMemoryIsTheSamePicture) {
  machine::ResetScreen(25, 3);
  machine::EnterGraphicsScreen();
  machine::PlotPoint(100, 100, 12);
  ScreenPicture own, shared;
  own.Update({});
  shared.Update({});
  std::vector<uint32_t> host(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0x12345678u);
  shared.ShareFrame(host.data());
  EXPECT_EQ(shared.Frame(), host.data());
  EXPECT_TRUE(shared.Outdated({}));
  const FrameParts whole = shared.Update({});
  ASSERT_EQ(whole.count, 1);
  EXPECT_EQ(whole.rects[0], (PixelRect{0, 0, kFrameWidth, machine::kGraphicsHeight}));
  auto same = [&](const ScreenPicture& a, const ScreenPicture& b) {
    return std::equal(a.Frame(), a.Frame() + kFrameWidth * machine::kGraphicsHeight, b.Frame());
  };
  EXPECT_TRUE(same(own, shared));
  machine::PlotPoint(300, 200, 14);
  const FrameParts parts = shared.Update({});
  EXPECT_EQ(parts.count, 1);
  ScreenPicture fresh;
  fresh.Update({});
  EXPECT_TRUE(same(fresh, shared));
  EXPECT_NE(host[static_cast<size_t>(200) * kFrameWidth + 300],
            own.Frame()[200 * kFrameWidth + 300]);
  shared.ShareFrame(nullptr);
  EXPECT_NE(shared.Frame(), host.data());
  EXPECT_EQ(shared.Update({}).count, 1);
  EXPECT_TRUE(same(fresh, shared));
}

TEST(ScreenPictureTest, VisibleCursorFollowsTheBlinkAndAPendingLineFeed) {
  machine::ResetScreen(25, 3);
  machine::ShowCursor(true);
  machine::SetCursor(4, 9);
  EXPECT_EQ(VisibleCursor(machine::g_screen, true), (CursorMark{4, 9}));
  EXPECT_EQ(VisibleCursor(machine::g_screen, false), CursorMark{});
  machine::g_screen.cursor_col =
      machine::kColumns + 1;  // the last column written, the move pending
  EXPECT_EQ(VisibleCursor(machine::g_screen, true), (CursorMark{5, 1}));
  machine::g_screen.cursor_row = 25;
  EXPECT_EQ(VisibleCursor(machine::g_screen, true), CursorMark{});
}

TEST(ScreenPictureTest, PaintsIntoATargetOfAnySize) {
  machine::ResetScreen(25, 3);
  machine::SetCursor(1, 1);
  machine::SetColor(15, 4);
  machine::WriteText(" ");
  ScreenPicture picture;
  picture.SetSquarePixels(true);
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

// The canvas order holds the very colours of the desktops' words, as red,
// green, blue and alpha bytes in memory: blue and red cells, and a palette
// entry changed to an orange, would show a swap.
TEST(ScreenPictureTest, TheCanvasOrderHoldsTheSameColoursAsRedGreenBlueAlphaBytes) {
  auto expect_same_colours = [](const char* screen) {
    SCOPED_TRACE(screen);
    ScreenPicture words;
    words.Update({});
    ScreenPicture canvas(PixelOrder::kRgbaBytes);
    canvas.Update({});
    ASSERT_EQ(words.Height(), canvas.Height());
    int checked = 0;
    for (size_t i = 0; i < static_cast<size_t>(kFrameWidth) * words.Height(); ++i) {
      const uint32_t argb = words.Frame()[i];
      uint8_t bytes[4];
      std::memcpy(bytes, &canvas.Frame()[i], 4);
      ASSERT_EQ(bytes[0], (argb >> 16) & 0xFF) << "red of pixel " << i;
      ASSERT_EQ(bytes[1], (argb >> 8) & 0xFF) << "green of pixel " << i;
      ASSERT_EQ(bytes[2], argb & 0xFF) << "blue of pixel " << i;
      ASSERT_EQ(bytes[3], 0xFF) << "alpha of pixel " << i;
      if (((argb >> 16) & 0xFF) != (argb & 0xFF)) ++checked;
    }
    EXPECT_GT(checked, 0) << "no pixel told red from blue";
  };
  machine::ResetScreen(25, 3);
  machine::SetCursor(3, 10);
  machine::SetColor(4, 1);
  machine::WriteText("red on blue");
  expect_same_colours("text");
  machine::EnterGraphicsScreen();
  machine::FillRect(10, 10, 200, 100, 1);
  machine::FillRect(300, 200, 400, 300, 4);
  machine::SetPaletteEntry(4, 0x00'05'20'3F);
  expect_same_colours("graphics");
}

// By default a text screen is shown at 4:3: 640 x 400 fills 640 x 480 at
// the scale of one, every fifth row shown twice; the graphics screen is 4:3
// already. The frame keeps the screen's own pixels.
TEST(ScreenPictureTest, TextScreenIsShownAtFourToThree) {
  machine::ResetScreen(25, 3);
  for (int row = 1; row <= 25; ++row) {
    machine::SetCursor(row, 1);
    machine::SetColor(15, static_cast<uint8_t>(row % 8));
    machine::WriteText(" ");
  }
  ScreenPicture picture;
  picture.Update({});
  EXPECT_EQ(picture.Height(), 400);
  EXPECT_EQ(picture.ShownHeight(), 480);
  const int w = 660, h = 500;  // scale 1: 640 x 480 at (10, 10)
  std::vector<uint32_t> target(static_cast<size_t>(w) * h, 0x12345678u);
  PixelRect out = picture.Paint({}, true, target.data(), w, h, w).Box();
  EXPECT_EQ(out, (PixelRect{10, 10, 640, 480}));
  std::vector<int> lines_of_row(400, 0);
  for (int line = 0; line < 480; ++line) {
    const int centre_row = static_cast<int>((line + 0.5) * 400 / 480);  // under its centre
    ++lines_of_row[static_cast<size_t>(centre_row)];
    EXPECT_EQ(target[static_cast<size_t>(10 + line) * w + 10],
              picture.Frame()[static_cast<size_t>(centre_row) * kFrameWidth])
        << "line " << line;
  }
  int doubled = 0;
  for (int count : lines_of_row) {
    EXPECT_TRUE(count == 1 || count == 2);
    doubled += count == 2;
  }
  EXPECT_EQ(doubled, 80);
  machine::EnterGraphicsScreen();
  picture.Update({});
  EXPECT_EQ(picture.ShownHeight(), 480);
}

}  // namespace
}  // namespace glw::hosts::picture
