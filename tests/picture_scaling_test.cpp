/*
 * Checks the arithmetic that places a picture in a window and copies its changed part there. A
 * layout is worked out first from the window and picture sizes; the copying and the clearing of
 * the border both take that layout, so they agree on where the picture lies. The copy returns the
 * rectangle it wrote, in the coordinates of the output. Most tests use a tiny picture of distinct
 * pixels and a buffer filled with a marker, so a misplaced pixel or a write outside the expected
 * area shows up.
 */
#include "hosts/picture/picture_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace glw::hosts::picture {
namespace {

// Fills the output before a call. Its top byte is 0x12, while the picture's pixels and black have
// 0xFF there, so a pixel that was not written cannot be mistaken for one that was.
constexpr uint32_t kUntouched = 0x12345678;
constexpr uint32_t kBlack = 0xFF000000u;

// The smaller of the two whole ratios decides. A window of 1920 x 1080 holds 640 x 400 three times
// across but only twice down, so the scale is 2, the picture 1280 x 800, and the halved remainders
// put it at (320, 140).
TEST(PictureScalingTest, LargestWholeScaleCentredElseShrunkToFit) {
  struct Case {
    int out_w, out_h, width, height;
    // 0 means that not even the full size fits and the picture is shrunk: 640 x 480 in 320 x 480
    // becomes 320 x 240, with 120 rows free above and below.
    int scale;
    PixelRect target;
  } cases[] = {
      {640, 480, 640, 480, 1, {0, 0, 640, 480}},
      {800, 600, 640, 480, 1, {80, 60, 640, 480}},
      {1600, 1200, 640, 480, 2, {160, 120, 1280, 960}},
      {1920, 1080, 640, 400, 2, {320, 140, 1280, 800}},
      {1921, 1441, 640, 480, 3, {0, 0, 1920, 1440}},
      {320, 480, 640, 480, 0, {0, 120, 320, 240}},
      {640, 240, 640, 480, 0, {160, 0, 320, 240}},
      // Beyond 8K a side, the scale that fits 7680 pixels, centred.
      {16000, 16000, 640, 480, 12, {4160, 5120, 7680, 5760}},
      {30000, 4320, 640, 480, 9, {12120, 0, 5760, 4320}},
      {7680, 4320, 640, 480, 9, {960, 0, 5760, 4320}},
  };
  for (const Case& c : cases) {
    PictureLayout layout = FitPicture(c.out_w, c.out_h, c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h);
    EXPECT_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.target.x, c.target.x);
    EXPECT_EQ(layout.target.y, c.target.y);
    EXPECT_EQ(layout.target.w, c.target.w);
    EXPECT_EQ(layout.target.h, c.target.h);
  }
}

// A picture of 8 x 4 pixels whose every pixel is different.
std::vector<uint32_t> Picture() {
  std::vector<uint32_t> frame(8 * 4);
  // The low bits hold the pixel's index, so a wrong colour tells where it came from: the pixel at
  // column 3, row 1 holds 11.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<uint32_t>(i);
  return frame;
}

TEST(PictureScalingTest, WholeScaleWritesOnlyTheChangedPartEachPixelAsASquare) {
  const std::vector<uint32_t> frame = Picture();
  // The picture takes 16 x 8, which leaves 5 columns and 3 rows over. Their halves are rounded
  // down, hence (2, 1).
  const int out_w = 21, out_h = 11;  // scale 2, picture at (2, 1)
  PictureLayout layout = FitPicture(out_w, out_h, 8, 4);
  ASSERT_EQ(layout.scale, 2);
  std::vector<uint32_t> window(static_cast<size_t>(out_w) * out_h, kUntouched);
  PixelRect sent =
      ScalePicture(frame.data(), 8, 4, PixelRect{3, 1, 2, 2}, layout, window.data(), out_w);
  EXPECT_EQ(sent.x, 2 + 3 * 2);
  EXPECT_EQ(sent.y, 1 + 1 * 2);
  EXPECT_EQ(sent.w, 4);
  EXPECT_EQ(sent.h, 4);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      const bool inside = x >= sent.x && x < sent.x + sent.w && y >= sent.y && y < sent.y + sent.h;
      // Takes the offset off and divides by the scale to find the source pixel. Window pixel (8,
      // 3) comes from row 1, column 3, which is index 11. Picture pixels outside the changed part
      // must keep the marker too.
      const uint32_t expected = inside ? frame[((y - 1) / 2) * 8 + (x - 2) / 2] : kUntouched;
      ASSERT_EQ(window[static_cast<size_t>(y) * out_w + x], expected) << x << "," << y;
    }
  }
}

TEST(PictureScalingTest, ChangesOutsideThePictureAreClippedAndNothingIsSent) {
  const std::vector<uint32_t> frame = Picture();
  PictureLayout layout = FitPicture(8, 4, 8, 4);
  std::vector<uint32_t> window(8 * 4, kUntouched);
  // The changed part runs past the right and bottom edges, and only columns 6 and 7 of rows 2 and
  // 3 exist, so 2 x 2 pixels are left.
  PixelRect sent =
      ScalePicture(frame.data(), 8, 4, PixelRect{6, 2, 10, 10}, layout, window.data(), 8);
  EXPECT_EQ(sent.x, 6);
  EXPECT_EQ(sent.y, 2);
  EXPECT_EQ(sent.w, 2);
  EXPECT_EQ(sent.h, 2);
  EXPECT_EQ(window[3 * 8 + 7], frame[3 * 8 + 7]);
  EXPECT_EQ(window[3 * 8 + 5], kUntouched);
  // Column 8 is one past the last, so nothing remains after clipping, and a width of 0 reports
  // that.
  sent = ScalePicture(frame.data(), 8, 4, PixelRect{8, 0, 4, 4}, layout, window.data(), 8);
  EXPECT_EQ(sent.w, 0);
}

TEST(PictureScalingTest, ShrunkPictureIsWrittenWholeFromEveryOtherPixel) {
  const std::vector<uint32_t> frame = Picture();
  PictureLayout layout = FitPicture(4, 4, 8, 4);  // half size, centred
  ASSERT_EQ(layout.scale, 0);
  std::vector<uint32_t> window(4 * 4, kUntouched);
  // Only one corner pixel is said to have changed, yet a shrunk picture is written whole, so the
  // returned rectangle covers all 4 x 2 pixels.
  PixelRect sent =
      ScalePicture(frame.data(), 8, 4, PixelRect{0, 0, 1, 1}, layout, window.data(), 4);
  EXPECT_EQ(sent.y, 1);
  EXPECT_EQ(sent.w, 4);
  EXPECT_EQ(sent.h, 2);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint32_t expected = y == 1 || y == 2 ? frame[(y - 1) * 2 * 8 + x * 2] : kUntouched;
      EXPECT_EQ(window[static_cast<size_t>(y) * 4 + x], expected) << x << "," << y;
    }
  }
}

TEST(PictureScalingTest, ShownHeightIsFourToThreeUnlessSquareOrTaller) {
  // Three quarters of a width of 640 is 480. A picture that is already taller keeps its height,
  // and so does any picture when the last argument asks for square pixels.
  EXPECT_EQ(ShownHeight(640, 400, false), 480);  // the text screen
  EXPECT_EQ(ShownHeight(640, 480, false), 480);  // the graphics screen
  EXPECT_EQ(ShownHeight(640, 800, false), 800);  // 50 text rows would lose rows
  EXPECT_EQ(ShownHeight(640, 400, true), 400);
  // At 4:3 both screens fit a window alike, so it keeps its shape.
  EXPECT_EQ(FitPicture(1600, 1200, 640, ShownHeight(640, 400, false)).target,
            (PixelRect{160, 120, 1280, 960}));
}

// A picture stretched to a taller shape: whole columns, and each line shows
// the row under its centre, so rows repeat evenly; a changed part lands on
// the lines of its rows.
TEST(PictureScalingTest, StretchedPictureRepeatsRowsEvenly) {
  const std::vector<uint32_t> frame = Picture();  // 8 x 4
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const int out_w = 8 * scale, out_h = 6 * scale;  // shown 8 x 6, as 640 x 400 at 4:3
    PictureLayout layout = FitPicture(out_w, out_h, 8, 6);
    ASSERT_EQ(layout.scale, scale);
    std::vector<uint32_t> window(static_cast<size_t>(out_w) * out_h, kUntouched);
    PixelRect sent =
        ScalePicture(frame.data(), 8, 4, PixelRect{0, 0, 8, 4}, layout, window.data(), out_w);
    EXPECT_EQ(sent, (PixelRect{0, 0, out_w, out_h}));
    for (int y = 0; y < out_h; ++y) {
      // With 6 lines for 4 rows, the lines show rows 0, 1, 1, 2, 3, 3. At scale 2 there are 12
      // lines, and each row gets three.
      const int row = static_cast<int>((y + 0.5) * 4 / out_h);
      for (int x = 0; x < out_w; ++x) {
        ASSERT_EQ(window[static_cast<size_t>(y) * out_w + x], frame[row * 8 + x / scale])
            << x << "," << y;
      }
    }
    // Rows 1 and 2 changed: only their lines are written.
    std::fill(window.begin(), window.end(), kUntouched);
    sent = ScalePicture(frame.data(), 8, 4, PixelRect{2, 1, 3, 2}, layout, window.data(), out_w);
    for (int y = 0; y < out_h; ++y) {
      const int row = static_cast<int>((y + 0.5) * 4 / out_h);
      for (int x = 0; x < out_w; ++x) {
        const bool inside = row >= 1 && row <= 2 && x / scale >= 2 && x / scale < 5;
        ASSERT_EQ(window[static_cast<size_t>(y) * out_w + x],
                  inside ? frame[row * 8 + x / scale] : kUntouched)
            << x << "," << y;
        // The returned rectangle must cover each pixel written. It is not compared for an exact
        // size here.
        if (inside) {
          EXPECT_TRUE(x >= sent.x && x < sent.x + sent.w && y >= sent.y && y < sent.y + sent.h);
        }
      }
    }
  }
}

// A display that repeats the columns itself (the web page's canvas) gets
// the rows alone: with each of its columns then shown the scale's times, it
// shows what the window shows, whole or a changed part, on the same lines.
TEST(PictureScalingTest, RowsOnlyLayoutWithItsColumnsRepeatedIsTheWindows) {
  const std::vector<uint32_t> frame = Picture();  // 8 x 4
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    // The spare 3 columns and 1 row put the picture at (1, 0), so a conversion that forgets the
    // column offset fails.
    const int out_w = 8 * scale + 3, out_h = 6 * scale + 1;  // shown 8 x 6, as 640 x 400 at 4:3
    const PictureLayout window_layout = FitPicture(out_w, out_h, 8, 6);
    ASSERT_EQ(window_layout.scale, scale);
    const PictureLayout rows = RowsOnlyLayout(window_layout, 8);
    const PixelRect& t = window_layout.target;
    EXPECT_EQ(rows.target, (PixelRect{0, 0, 8, t.h}));
    for (const PixelRect changed : {PixelRect{0, 0, 8, 4}, PixelRect{2, 1, 3, 2}}) {
      std::vector<uint32_t> window(static_cast<size_t>(out_w) * out_h, kUntouched);
      std::vector<uint32_t> canvas(static_cast<size_t>(8) * t.h, kUntouched);
      const PixelRect to_window =
          ScalePicture(frame.data(), 8, 4, changed, window_layout, window.data(), out_w);
      const PixelRect to_canvas = ScalePicture(frame.data(), 8, 4, changed, rows, canvas.data(), 8);
      // Columns are multiplied by the scale and rows are not, because the canvas already has the
      // stretched height. At scale 2, canvas column 2 starts at window column 1 + 2 * 2 = 5.
      EXPECT_EQ((PixelRect{t.x + to_canvas.x * scale, t.y + to_canvas.y, to_canvas.w * scale,
                           to_canvas.h}),
                to_window);
      for (int y = 0; y < t.h; ++y) {
        for (int x = 0; x < t.w; ++x) {
          // Pixels outside the changed part are compared as well: both buffers must still hold the
          // marker there.
          ASSERT_EQ(canvas[static_cast<size_t>(y) * 8 + x / scale],
                    window[static_cast<size_t>(t.y + y) * out_w + t.x + x])
              << x << "," << y;
        }
      }
    }
  }
}

TEST(PictureScalingTest, LetterboxIsBlackAndThePictureIsLeftAlone) {
  const int out_w = 13, out_h = 7;
  PictureLayout layout = FitPicture(out_w, out_h, 8, 4);  // at (2, 1)
  std::vector<uint32_t> window(static_cast<size_t>(out_w) * out_h, kUntouched);
  ClearLetterbox(layout, out_w, out_h, window.data(), out_w);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      // The picture covers columns 2 to 9 and rows 1 to 4. The marker must survive there, since
      // clearing the border may not wipe a picture already drawn.
      const bool picture = x >= 2 && x < 10 && y >= 1 && y < 5;
      ASSERT_EQ(window[static_cast<size_t>(y) * out_w + x], picture ? kUntouched : kBlack)
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace glw::hosts::picture
