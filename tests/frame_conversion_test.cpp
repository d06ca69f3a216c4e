/*
 * Checks the conversion of the machine's text cells and graphics pixels into a frame of 32-bit
 * colours. The drawing tests set up the global screen, build a sixteen-entry colour table, convert
 * into a frame prefilled with a marker, and compare the result with what the font or the stored
 * pixels call for. Pixels that still hold the marker show where the conversion did not write.
 * Because the screen is global, these tests reset it before placing their own cells or pixels.
 */
#include "hosts/picture/frame_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/font.h"

namespace glw::hosts::picture {
namespace {

// Its top byte is 0x12, while the expected colours have 0xFF there, so an unwritten pixel cannot
// pass for a converted one.
constexpr uint32_t kUntouched = 0x12345678;

std::vector<uint32_t> BlankFrame() {
  return std::vector<uint32_t>(static_cast<size_t>(kFrameWidth) * kFrameHeight, kUntouched);
}

TEST(FrameConversionTest, TextColorsAreTheStandardPcColours) {
  ColorTable colors = TextColors(false);
  const uint32_t expected[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA,
                                 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
                                 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(colors[i], expected[i]) << "colour " << i;
}

TEST(FrameConversionTest, MonochromeColorsAreWhiteOnBlack) {
  ColorTable colors = TextColors(true);
  EXPECT_EQ(colors[0], 0xFF000000u);
  // Colours 1 to 7 collapse into one grey and 8 to 15 into white, so only the bright half stays
  // distinct.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(colors[i], 0xFFAAAAAAu) << i;
  for (int i = 8; i < 16; ++i) EXPECT_EQ(colors[i], 0xFFFFFFFFu) << i;
}

TEST(FrameConversionTest, GraphicsColorsFollowThePalette) {
  std::array<uint32_t, 16> palette = machine::kDefaultPalette;
  palette[0] = 63;                         // bright red
  palette[5] = 1 + 256 * 32 + 65536 * 62;  // 6-bit intensities 1, 32, 62
  ColorTable colors = GraphicsColors(palette);
  EXPECT_EQ(colors[0], 0xFFFF0000u);
  // Red sits in the palette's low byte but in the frame word's third, so the order reverses; 32
  // gives 8191 / 63 = 130, which is 0x82.
  EXPECT_EQ(colors[5], 0xFF0482FBu);  // (v x 255 + 31) / 63: 4, 130, 251
  EXPECT_EQ(colors[14], 0xFFFFFF55u);
}

TEST(FrameConversionTest, TextRowDrawsEachGlyphInItsColours) {
  machine::ResetScreen(25, 3);
  machine::CellAt(2, 3) = machine::Cell{'A', 14, 1};
  machine::CellAt(2, 80) = machine::Cell{219, 12, 5};
  machine::CellAt(2, 1) = machine::Cell{3, 0, 7};
  std::vector<uint32_t> frame = BlankFrame();
  ColorTable colors = TextColors(false);
  // Columns count from 1, so cursor column 0 matches no cell and the glyphs must come out without
  // an underline.
  ConvertTextRow(machine::g_screen, 2, colors, 0, frame.data());
  struct Expect {
    int col;
    uint8_t ch, fg, bg;
  };
  for (Expect e :
       {Expect{3, 'A', 14, 1}, Expect{80, 219, 12, 5}, Expect{1, 3, 0, 7}, Expect{4, ' ', 7, 0}}) {
    for (int line = 0; line < machine::kCellHeight; ++line) {
      for (int x = 0; x < machine::kCellWidth; ++x) {
        bool on = machine::kFont8x16[e.ch][line] & (0x80 >> x);
        // Row 2 starts one cell height down the frame; column 80 starts at x = 79 * 8 = 632.
        size_t at =
            static_cast<size_t>(machine::kCellHeight + line) * kFrameWidth + (e.col - 1) * 8 + x;
        ASSERT_EQ(frame[at], colors[on ? e.fg : e.bg])
            << "col " << e.col << " line " << line << " x " << x;
      }
    }
  }
  // Rows 1 and 3 were not asked for.
  EXPECT_EQ(frame[static_cast<size_t>(machine::kCellHeight - 1) * kFrameWidth], kUntouched);
  EXPECT_EQ(frame[static_cast<size_t>(2 * machine::kCellHeight) * kFrameWidth + 639], kUntouched);
}

TEST(FrameConversionTest, CursorIsAnUnderlineInTheCellsForeground) {
  machine::ResetScreen(25, 3);
  machine::CellAt(5, 10) = machine::Cell{' ', 10, 4};
  std::vector<uint32_t> frame = BlankFrame();
  ColorTable colors = TextColors(false);
  ConvertTextRow(machine::g_screen, 5, colors, 10, frame.data());
  for (int line = 0; line < machine::kCellHeight; ++line) {
    bool underline = line >= kCursorFirstLine && line <= kCursorLastLine;
    for (int x = 0; x < machine::kCellWidth; ++x) {
      size_t at = static_cast<size_t>(4 * machine::kCellHeight + line) * kFrameWidth + 9 * 8 + x;
      // The cell holds a blank, so foreground pixels here can come from the underline alone.
      EXPECT_EQ(frame[at], colors[underline ? 10 : 4]) << "line " << line;
    }
  }
  // The cell beside it has no underline.
  size_t beside =
      static_cast<size_t>(4 * machine::kCellHeight + kCursorFirstLine) * kFrameWidth + 10 * 8;
  EXPECT_EQ(frame[beside], colors[0]);
}

TEST(FrameConversionTest, PixelsConvertOnlyInsideTheRectangle) {
  machine::ResetScreen(25, 3);
  machine::EnterGraphicsScreen();
  machine::PixelAt(0, 0) = 9;
  machine::PixelAt(639, 479) = 14;
  machine::PixelAt(100, 200) = 4;
  machine::PixelAt(101, 200) = 15;
  std::vector<uint32_t> frame = BlankFrame();
  std::array<uint32_t, 16> palette = machine::kDefaultPalette;
  palette[4] = 63 * 65536;  // attribute 4 shown bright blue
  ColorTable colors = GraphicsColors(palette);
  // Both corners are inclusive: (639, 479) must be converted, while column 99 and row 149 must
  // keep the marker.
  ConvertPixels(machine::g_screen, 100, 150, 639, 479, colors, frame.data());
  EXPECT_EQ(frame[0], kUntouched);
  EXPECT_EQ(frame[static_cast<size_t>(479) * kFrameWidth + 639], 0xFFFFFF55u);
  EXPECT_EQ(frame[static_cast<size_t>(200) * kFrameWidth + 100], 0xFF0000FFu);
  EXPECT_EQ(frame[static_cast<size_t>(200) * kFrameWidth + 101], 0xFFFFFFFFu);
  EXPECT_EQ(frame[static_cast<size_t>(200) * kFrameWidth + 99], kUntouched);
  EXPECT_EQ(frame[static_cast<size_t>(149) * kFrameWidth + 100], kUntouched);
  EXPECT_EQ(frame[static_cast<size_t>(150) * kFrameWidth + 100], 0xFF000000u);
  // Equal corners still mean one pixel, not an empty rectangle.
  ConvertPixels(machine::g_screen, 0, 0, 0, 0, colors, frame.data());
  EXPECT_EQ(frame[0], 0xFF5555FFu);
}

}  // namespace
}  // namespace glw::hosts::picture
