// The screen model's primitives: clipping, lines, rectangles, circles, the
// flood fill's boundaries, the change marks, the palette, and WriteText's wrapping rules.
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "test_support.h"

namespace glw::machine {
namespace {

class GraphicsTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    EnterGraphicsScreen();
  }
  static int Count(int color) {
    int n = 0;
    for (uint8_t p : g_screen.pixels) n += p == color;
    return n;
  }
};

TEST_F(GraphicsTest, FillRectClipsToTheScreenInAnyCornerOrder) {
  FillRect(640, 480, 0, 0, 5);
  EXPECT_EQ(Count(5), 640 * 480);
  FillRect(-10, -10, 2, 1, 3);
  EXPECT_EQ(Count(3), 3 * 2);
  FillRect(700, 10, 800, 20, 4);
  EXPECT_EQ(Count(4), 0);
}

TEST_F(GraphicsTest, DrawRectDegenerateCases) {
  DrawRect(10, 10, 10, 20, 2);
  EXPECT_EQ(Count(2), 11);  // a vertical line
  DrawRect(30, 30, 30, 30, 6);
  EXPECT_EQ(Count(6), 1);
  DrawRect(100, 100, 103, 102, 9);
  EXPECT_EQ(Count(9), 4 + 4 + 1 + 1);  // two rows of 4, two side pixels
  EXPECT_EQ(PixelAt(101, 101), 0);
}

TEST_F(GraphicsTest, LinesHaveOnePixelPerStepOfTheLongerAxis) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 10, 3}, {5, 5, 5, 5}, {100, 50, 90, 80}, {300, 200, 310, 200}, {7, 9, 1, 2}};
  for (const Case& c : cases) {
    g_screen.pixels.fill(0);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 1);
    int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    EXPECT_EQ(Count(1), steps + 1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(PixelAt(c.x1, c.y1), 1);
    EXPECT_EQ(PixelAt(c.x2, c.y2), 1);
    // Every pixel lies within half a pixel of the ideal line on the minor axis.
    for (int y = 0; y < 100 && y < kGraphicsHeight; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (PixelAt(x, y) != 1 || steps == 0) continue;
        if (std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1)) {
          double ideal = c.y1 + double(c.y2 - c.y1) * (x - c.x1) / (c.x2 - c.x1);
          EXPECT_LE(std::abs(y - ideal), 0.5);
        } else {
          double ideal = c.x1 + double(c.x2 - c.x1) * (y - c.y1) / (c.y2 - c.y1);
          EXPECT_LE(std::abs(x - ideal), 0.5);
        }
      }
    }
  }
}

TEST_F(GraphicsTest, LinesAreClippedToOneStraightVisibleRun) {
  DrawLine(-100, 240, 740, 240, 7);  // horizontal, through the whole screen
  EXPECT_EQ(Count(7), 640);
  DrawLine(-5, -5, 700, 700, 8);  // the diagonal from corner to corner and beyond
  EXPECT_EQ(Count(8), 480);
  EXPECT_EQ(PixelAt(0, 0), 8);
  EXPECT_EQ(PixelAt(479, 479), 8);
  DrawLine(-10, -10, -1, 500, 9);  // wholly off the screen
  EXPECT_EQ(Count(9), 0);
  DrawLine(-32768, 100, 32767, 101, 10);  // extreme 16-bit coordinates
  EXPECT_GT(Count(10), 600);
}

TEST_F(GraphicsTest, CirclesAreSymmetricOutlinesAtTheRadius) {
  DrawCircle(320, 240, 10, 4);
  EXPECT_EQ(PixelAt(320, 240), 0);  // the centre is not drawn
  for (int y = 220; y <= 260; ++y) {
    for (int x = 300; x <= 340; ++x) {
      if (PixelAt(x, y) != 4) continue;
      EXPECT_EQ(std::lround(std::hypot(x - 320, y - 240)), 10) << x << "," << y;
      EXPECT_EQ(PixelAt(640 - x, y), 4);                        // mirror about x = 320
      EXPECT_EQ(PixelAt(x, 480 - y), 4);                        // mirror about y = 240
      EXPECT_EQ(PixelAt(320 + (y - 240), 240 + (x - 320)), 4);  // diagonal
    }
  }
  for (int x : {310, 330}) EXPECT_EQ(PixelAt(x, 240), 4);
}

TEST_F(GraphicsTest, FloodFillStopsAtTheOutlineAndTheEdge) {
  // A circle whose centre is 2 pixels from the left edge: only its right-hand part shows.
  SetColor(12);
  DrawCircle(2, 100, 6);
  EXPECT_EQ(PixelAt(8, 100), 12);
  FloodFill(2, 100);
  int inside = 0;
  for (int y = 94; y <= 106; ++y) {
    for (int x = 0; x <= 8; ++x) inside += PixelAt(x, y) == 12;
  }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(PixelAt(10, 100), 0);  // nothing leaks past the outline
  EXPECT_EQ(PixelAt(2, 80), 0);
  // A seed off the screen, or on a pixel that already holds the colour, does nothing.
  int before = Count(12);
  FloodFill(-1, 100);
  FloodFill(700, 10);
  FloodFill(8, 100);
  EXPECT_EQ(Count(12), before);
}

TEST_F(GraphicsTest, FloodFillNeverLeaksThroughADiagonalOutlineAndPaintsOtherColours) {
  DrawLine(0, 50, 50, 0, 3);        // an 8-connected diagonal
  FillRect(100, 100, 120, 120, 5);  // another colour inside the filled region
  SetColor(3);
  FloodFill(300, 300);
  EXPECT_EQ(PixelAt(10, 10), 0);         // the corner behind the diagonal stays
  EXPECT_EQ(PixelAt(110, 110), 3);       // other colours are painted over
  EXPECT_EQ(Count(0), 50 * 51 / 2 - 0);  // the triangle left of the line
}

TEST_F(GraphicsTest, FloodFillInsideACircleTouchingAnotherShape) {
  FillRect(215, 180, 260, 220, 6);  // the circle's outline is drawn across it
  SetColor(2);
  DrawCircle(200, 200, 20);
  FloodFill(200, 200);
  EXPECT_EQ(PixelAt(217, 200), 2);  // inside the circle the other colour is painted
  EXPECT_EQ(PixelAt(200, 200), 2);
  EXPECT_EQ(PixelAt(250, 200), 6);  // the rectangle outside the circle is untouched
  EXPECT_EQ(PixelAt(200, 230), 0);
}

TEST_F(GraphicsTest, PaletteChangesShowAtOnceAndResetRestores) {
  SetPaletteEntry(0, 63);
  EXPECT_EQ(g_screen.palette[0], 63u);
  ClearScreen();
  Rgb red = PaletteRgb(g_screen.palette[PixelAt(0, 0)]);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  ResetPalette();
  EXPECT_EQ(g_screen.palette, kDefaultPalette);
  EXPECT_EQ(PaletteRgb(kDefaultPalette[1]).b, (42 * 255 + 31) / 63);
}

TEST_F(GraphicsTest, TextRedrawsTheWholeCellInCurrentColorOnZero) {
  FillRect(0, 0, 639, 479, 9);
  SetColor(14);
  SetCursor(2, 3);
  WriteText("\xDB");  // full block
  for (int y = 16; y < 32; ++y) {
    for (int x = 16; x < 24; ++x) ASSERT_EQ(PixelAt(x, y), 14);
  }
  WriteText(" ");
  for (int y = 16; y < 32; ++y) {
    for (int x = 24; x < 32; ++x) ASSERT_EQ(PixelAt(x, y), 0);
  }
  EXPECT_EQ(CellAt(2, 3), (Cell{0xDB, 14, 0}));
  EXPECT_EQ(PixelAt(40, 20), 9);  // neighbouring cells untouched
}

// The change marks follow scattered drawing closely: every pixel a primitive
// changed lies in a marked tile, and the marked tiles cover little more than
// the tiles that were drawn on.
TEST_F(GraphicsTest, ChangeMarksCoverWhatChangedAndLittleElse) {
  struct Case {
    const char* name;
    void (*draw)();
    int most_area;  // pixels the marked tiles may cover at most
  };
  const int tile = kTileSize * kTileSize;
  const Case cases[] = {
      {"four scattered dots",
       [] {
         PlotPoint(0, 0, 3);
         PlotPoint(639, 0, 3);
         PlotPoint(320, 240, 3);
         PlotPoint(639, 479, 3);
       },
       4 * tile},
      {"a short diagonal line", [] { DrawLine(10, 10, 40, 40, 4); }, 9 * tile},
      {"lines every way, shallow and steep, in and out of the screen",
       [] {
         DrawLine(639, 3, 0, 70, 4);
         DrawLine(5, 479, 40, 0, 4);
         DrawLine(-100, 200, 700, 231, 4);
         DrawLine(300, -50, 317, 530, 4);
       },
       kGraphicsWidth * kGraphicsHeight},
      {"a circle", [] { DrawCircle(320, 240, 100, 5); }, 60 * tile},
      {"a text cell",
       [] {
         SetCursor(3, 4);
         WriteText("A");
       },
       tile},
      {"a filled box", [] { FillRect(17, 17, 47, 47, 6); }, 9 * tile},
      {"a flood fill inside a square",
       [] {
         SetColor(2);
         DrawRect(100, 100, 140, 140);
         FloodFill(120, 120);
       },
       16 * tile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterGraphicsScreen();
    const auto before = g_screen.pixels;
    g_screen.changes.Clear();
    c.draw();
    auto marked = [](int x, int y) {
      const size_t row = static_cast<size_t>(y / kTileSize);
      return (g_screen.changes.dirty_tiles[row] >> (x / kTileSize) & 1) != 0 &&
             (g_screen.changes.dirty_lines[row] >> (y % kTileSize) & 1) != 0;
    };
    int area = 0;
    for (uint64_t row : g_screen.changes.dirty_tiles) area += std::popcount(row) * tile;
    EXPECT_LE(area, c.most_area);
    EXPECT_EQ(g_screen.changes.pixels, area > 0);
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        if (before[static_cast<size_t>(y * kGraphicsWidth + x)] == PixelAt(x, y)) continue;
        ASSERT_TRUE(marked(x, y)) << "pixel " << x << ", " << y;
      }
    }
  }
}

class TextScreenTest : public test::HeadlessTest {};

TEST_F(TextScreenTest, WriteTextFitsOrMovesToTheNextRow) {
  SetColor(3, 1);
  SetCursor(5, 79);
  WriteText("abc");  // does not fit in columns 79-80: starts on row 6
  EXPECT_EQ(RowText(6).substr(0, 3), "abc");
  EXPECT_EQ(CellAt(5, 79).ch, ' ');
  EXPECT_EQ(CellAt(6, 1), (Cell{'a', 3, 1}));
  SetCursor(7, 1);
  WriteText(std::string(85, 'x'));  // longer than a row from column 1: wraps
  EXPECT_EQ(RowText(7), std::string(80, 'x'));
  EXPECT_EQ(RowText(8).substr(0, 6), "xxxxx ");
}

TEST_F(TextScreenTest, TheBottomRightCellDoesNotScrollUntilMoreFollows) {
  SetCursor(1, 1);
  WriteText("top");
  SetCursor(25, 80);
  WriteText("Z");
  EXPECT_EQ(CellAt(25, 80).ch, 'Z');
  EXPECT_EQ(RowText(1).substr(0, 3), "top");
  EXPECT_EQ(g_screen.cursor_col, 81);  // the move is pending
  WriteText("12");                     // now the screen scrolls
  EXPECT_EQ(RowText(25).substr(0, 2), "12");
  EXPECT_EQ(CellAt(24, 80).ch, 'Z');
  EXPECT_EQ(RowText(1).substr(0, 3), "   ");
}

TEST_F(TextScreenTest, TwoCharactersAtTheLastCellScrollFirst) {
  SetCursor(25, 80);
  WriteText("ab");
  EXPECT_EQ(RowText(25).substr(0, 2), "ab");
  EXPECT_EQ(g_screen.cursor_row, 25);
  EXPECT_EQ(g_screen.cursor_col, 3);
}

TEST_F(TextScreenTest, ScrollingBlanksTheNewRowInCurrentColours) {
  SetColor(2, 4);
  SetCursor(25, 1);
  WriteText("x", true);
  EXPECT_EQ(CellAt(24, 1).ch, 'x');
  EXPECT_EQ(CellAt(25, 1), (Cell{' ', 2, 4}));
  EXPECT_EQ(g_screen.cursor_row, 25);
  EXPECT_EQ(g_screen.cursor_col, 1);
}

TEST_F(TextScreenTest, ClearScreenUsesCurrentColoursAndHomesTheCursor) {
  SetColor(15, 1);
  SetCursor(10, 10);
  ClearScreen();
  EXPECT_EQ(CellAt(25, 80), (Cell{' ', 15, 1}));
  EXPECT_EQ(g_screen.cursor_row, 1);
  EXPECT_EQ(g_screen.cursor_col, 1);
}

TEST_F(TextScreenTest, ColoursTakeTheirLowBits) {
  SetColor(0x1F, 0x0F);
  EXPECT_EQ(g_screen.fg, 15);
  EXPECT_EQ(g_screen.bg, 7);
  SetColor(-1);
  EXPECT_EQ(g_screen.fg, 15);
}

}  // namespace
}  // namespace glw::machine
