// Applying a colour pair: mode 0 sets the colours, mode 4 also clears the
// pattern area (on the graphics screen only down to PatternHeight).
#include <gtest/gtest.h>

#include "machine/screen.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"
#include "test_support.h"

namespace glw {
namespace {

using machine::g_screen;

class ColorsApplyTest : public test::HeadlessTest {};

TEST_F(ColorsApplyTest, ModeZeroChangesOnlyWhatIsWrittenAfterwards) {
  machine::WriteText("old");
  int16_t fg = 14, bg = 1;
  ChooseColors(0, fg, bg);
  machine::WriteText("new");
  EXPECT_EQ(machine::CellAt(1, 1), (machine::Cell{'o', 7, 0}));
  EXPECT_EQ(machine::CellAt(1, 4), (machine::Cell{'n', 14, 1}));
  EXPECT_EQ(g_colors.applied_foreground, 14);
}

TEST_F(ColorsApplyTest, ModeFourClearsTheTextScreenInTheBackground) {
  int16_t fg = 2, bg = 4;
  ChooseColors(4, fg, bg);
  EXPECT_EQ(machine::CellAt(25, 80), (machine::Cell{' ', 2, 4}));
}

TEST_F(ColorsApplyTest, ModeFourOnTheGraphicsScreenResetsThePaletteAndFillsThePatternArea) {
  g_shared.CommandLine = "/MONTYPE=7";
  g_shared.VgaGraphics = -1;
  g_shared.ScreenWidth = 640;
  g_shared.PatternHeight = 420;  // the banner holds the bottom rows
  machine::EnterGraphicsScreen();
  machine::FillRect(0, 0, 639, 479, 9);
  machine::SetPaletteEntry(3, 63);
  int16_t fg = 12, bg = 5;
  ChooseColors(4, fg, bg);
  EXPECT_EQ(g_screen.palette, machine::kDefaultPalette);
  EXPECT_EQ(g_screen.fg, 12);
  EXPECT_EQ(machine::PixelAt(639, 420), 5);  // the far edge of the fill is inclusive
  EXPECT_EQ(machine::PixelAt(0, 421), 9);
}

}  // namespace
}  // namespace glw
