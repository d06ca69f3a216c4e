// Parts of a frame as rectangles of one colour: the rectangles cover the
// part exactly, each in the colour of every pixel under it, rows that repeat
// the one above taken together; a part that takes more rectangles than it
// may, or a colour too many, adds nothing.
#include "hosts/picture/solid_rects.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace glw::hosts::picture {
namespace {

constexpr int kWidth = 32, kHeight = 24;

struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0xFF000000u);
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y * kWidth + x)]; }
  void Fill(PixelRect r, uint32_t color) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) at(x, y) = color;
    }
  }
};

// Paints the rectangles into a frame of unused colour and checks that they
// give the frame's pixels over each part, no pixel twice, nothing outside.
void ExpectExactCover(const SolidRects& solid, Frame& frame, const std::vector<PixelRect>& parts) {
  std::vector<int> times(kWidth * kHeight, 0);
  Frame painted;
  painted.Fill({0, 0, kWidth, kHeight}, 0x12345678u);
  for (int c = 0; c < solid.ColorCount(); ++c) {
    for (const PixelRect& r : solid.RectsOf(c)) {
      painted.Fill(r, solid.Color(c));
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) ++times[static_cast<size_t>(y * kWidth + x)];
      }
    }
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool in_part = false;
      for (const PixelRect& p : parts) {
        in_part = in_part || (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h);
      }
      ASSERT_EQ(times[static_cast<size_t>(y * kWidth + x)], in_part ? 1 : 0) << x << "," << y;
      if (in_part) {
        ASSERT_EQ(painted.at(x, y), frame.at(x, y)) << x << "," << y;
      }
    }
  }
}

int RectCount(const SolidRects& solid) {
  int n = 0;
  for (int c = 0; c < solid.ColorCount(); ++c) n += static_cast<int>(solid.RectsOf(c).size());
  return n;
}

TEST(SolidRectsTest, ShapesOfOneColourAreOneRectangleEach) {
  struct Case {
    const char* name;
    PixelRect part;
    std::vector<std::pair<PixelRect, uint32_t>> drawn;
    int rects;
  };
  const std::vector<Case> cases = {
      {"a square, exactly its part", {4, 4, 3, 3}, {{{4, 4, 3, 3}, 0xFF00AA00u}}, 1},
      {"a square on the background", {2, 2, 6, 5}, {{{4, 4, 3, 3}, 0xFF00AA00u}}, 4},
      {"two squares side by side", {0, 0, 8, 4}, {{{0, 0, 4, 4}, 1}, {{4, 0, 4, 4}, 2}}, 2},
      {"a diagonal line",
       {0, 0, 4, 4},
       {{{0, 0, 1, 1}, 3}, {{1, 1, 1, 1}, 3}, {{2, 2, 1, 1}, 3}, {{3, 3, 1, 1}, 3}},
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame;
    for (const auto& [rect, color] : c.drawn) frame.Fill(rect, color);
    SolidRects solid;
    solid.Clear();
    ASSERT_TRUE(solid.Add(frame.pixels.data(), kWidth, c.part, 100));
    EXPECT_EQ(RectCount(solid), c.rects);
    ExpectExactCover(solid, frame, {c.part});
  }
}

TEST(SolidRectsTest, ManyPartsOfRandomShapesCoverExactly) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    Frame frame;
    for (int i = 0; i < 12; ++i) {
      const int x = static_cast<int>(random() % (kWidth - 4)),
                y = static_cast<int>(random() % (kHeight - 4));
      frame.Fill({x, y, 1 + static_cast<int>(random() % 4), 1 + static_cast<int>(random() % 4)},
                 0xFF000000u | static_cast<uint32_t>(random() % 5));
    }
    // Parts that do not overlap: a grid of 8 x 6 boxes, some left out.
    std::vector<PixelRect> parts;
    SolidRects solid;
    solid.Clear();
    for (int y = 0; y < kHeight; y += 6) {
      for (int x = 0; x < kWidth; x += 8) {
        if (random() % 3 == 0) continue;
        const PixelRect part{x, y, 8, 6};
        ASSERT_TRUE(solid.Add(frame.pixels.data(), kWidth, part, 8 * 6));
        parts.push_back(part);
      }
    }
    ExpectExactCover(solid, frame, parts);
  }
}

TEST(SolidRectsTest, APartThatTakesTooMuchAddsNothing) {
  Frame frame;
  for (int x = 0; x < 8; ++x) frame.at(x, 0) = 0xFF000000u | static_cast<uint32_t>(x % 2);
  SolidRects solid;
  solid.Clear();
  ASSERT_TRUE(solid.Add(frame.pixels.data(), kWidth, {0, 4, 8, 2}, 1));  // one black rectangle
  // Eight runs, and a second line: more than seven rectangles.
  EXPECT_FALSE(solid.Add(frame.pixels.data(), kWidth, {0, 0, 8, 2}, 7));
  EXPECT_EQ(RectCount(solid), 1);
  // Seventeen colours in one line: one too many, whatever the allowance.
  for (int x = 0; x < 17; ++x) frame.at(x, 10) = 0xFF100000u + static_cast<uint32_t>(x);
  EXPECT_FALSE(solid.Add(frame.pixels.data(), kWidth, {0, 10, 17, 1}, 100));
  EXPECT_EQ(RectCount(solid), 1);
  EXPECT_EQ(solid.ColorCount(), 1);
  ExpectExactCover(solid, frame, {{0, 4, 8, 2}});
  // A new frame starts empty.
  solid.Clear();
  EXPECT_EQ(RectCount(solid), 0);
}

}  // namespace
}  // namespace glw::hosts::picture
