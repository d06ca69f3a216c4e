/*
 * Checks how a text cell's foreground and background become a terminal look, at each colour depth.
 * LookOfCell packs the two into a pair number and sets attributes such as bold for what the depth
 * can't show, and PairColors turns the number back into terminal colours, so several tests go
 * through both.
 */
#include "hosts/terminal/terminal_colors.h"

#include <gtest/gtest.h>

namespace glw::hosts::terminal {
namespace {

// The PC has blue in bit 0 and red in bit 2, and the terminal has them the other way round: 1
// becomes 4, 6 becomes 3, and the bright 9 becomes 12.
TEST(TerminalColorsTest, PcColoursInTerminalOrder) {
  // Black Blue Green Cyan Red Magenta Brown White, then the bright ones.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TerminalColor(pc), expected[pc]) << pc;
}

TEST(TerminalColorsTest, SixteenColoursUseBrightForegrounds) {
  TerminalLook look = LookOfCell(14, 4, ColorDepth::kSixteen);  // LtYellow on Red
  EXPECT_EQ(look.pair, 14 * 8 + 4);
  EXPECT_FALSE(look.bold);
  int fg = -1, bg = -1;
  PairColors(look.pair, ColorDepth::kSixteen, fg, bg);
  EXPECT_EQ(fg, 11);
  EXPECT_EQ(bg, 1);
}

// Only eight foregrounds exist here, so 9 is split into colour 1 and bold; plain 1 gives the same
// colour without bold.
TEST(TerminalColorsTest, EightColoursUseBold) {
  TerminalLook look = LookOfCell(9, 6, ColorDepth::kEight);  // LtBlue on Brown
  EXPECT_EQ(look.pair, 1 * 8 + 6);
  EXPECT_TRUE(look.bold);
  int fg = -1, bg = -1;
  PairColors(look.pair, ColorDepth::kEight, fg, bg);
  EXPECT_EQ(fg, 4);
  EXPECT_EQ(bg, 3);
  EXPECT_FALSE(LookOfCell(1, 6, ColorDepth::kEight).bold);
}

TEST(TerminalColorsTest, PairZeroIsNeverUsed) {
  for (ColorDepth depth : {ColorDepth::kSixteen, ColorDepth::kEight}) {
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        TerminalLook look = LookOfCell(static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), depth);
        EXPECT_GT(look.pair, 0) << fg << " on " << bg;
        EXPECT_LT(look.pair, PairCount(depth)) << fg << " on " << bg;
      }
    }
  }
  // Black on black: a blank on black.
  TerminalLook black = LookOfCell(0, 0, ColorDepth::kSixteen);
  // Packing black on black directly would give 0 * 8 + 0 = 0, the number ruled out above, so the
  // cell is marked blank and only its background, pair % 8, has to be black.
  EXPECT_TRUE(black.blank);
  EXPECT_EQ(black.pair % 8, 0);
  EXPECT_FALSE(LookOfCell(0, 1, ColorDepth::kSixteen).blank);
  EXPECT_FALSE(LookOfCell(8, 0, ColorDepth::kSixteen).blank);
}

TEST(TerminalColorsTest, GrayOnBlackWithEightColoursIsDimWhite) {
  // Splitting 8 as other bright colours are split would leave black on black, so dim white stands
  // in.
  TerminalLook gray = LookOfCell(8, 0, ColorDepth::kEight);
  EXPECT_TRUE(gray.dim);
  EXPECT_FALSE(gray.bold);
  EXPECT_FALSE(gray.blank);
  int fg = -1, bg = -1;
  PairColors(gray.pair, ColorDepth::kEight, fg, bg);
  EXPECT_EQ(fg, 7);
  EXPECT_EQ(bg, 0);
}

TEST(TerminalColorsTest, WithoutColoursInverseAndBold) {
  TerminalLook inverse = LookOfCell(0, 7, ColorDepth::kNone);
  EXPECT_TRUE(inverse.reverse);
  EXPECT_FALSE(inverse.bold);
  TerminalLook bright = LookOfCell(15, 0, ColorDepth::kNone);
  EXPECT_TRUE(bright.bold);
  EXPECT_FALSE(bright.reverse);
}

TEST(TerminalColorsTest, DepthFromTheTerminalsCounts) {
  EXPECT_EQ(DepthForTerminal(256, 65536), ColorDepth::kSixteen);
  EXPECT_EQ(DepthForTerminal(16, 256), ColorDepth::kSixteen);
  EXPECT_EQ(DepthForTerminal(8, 64), ColorDepth::kEight);
  // Sixteen foregrounds on eight backgrounds take 128 pairs, so 64 pairs mean eight colours
  // however many the terminal has.
  EXPECT_EQ(DepthForTerminal(256, 64), ColorDepth::kEight);
  EXPECT_EQ(DepthForTerminal(0, 0), ColorDepth::kNone);
}

}  // namespace
}  // namespace glw::hosts::terminal
