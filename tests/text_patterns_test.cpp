// The text patterns against a model written from their descriptions: the
// same draws in the same order must put the same characters in the same cells.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/random.h"
#include "machine/screen.h"
#include "program/control/settings.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using machine::CellAt;

// The generator and round(), written out again for the model.
struct ModelRandom {
  // The state has 24 bits. The 32-bit product may wrap without harm, because 2^32 is a multiple of
  // the modulus 2^24.
  uint32_t seed;
  double Next() {
    seed = (seed * 16598013u + 12820163u) % 16777216u;
    return seed / 16777216.0;
  }
  // Halves round to the even neighbour, and each end of the range gets half the share of a value
  // inside it. Each call costs exactly one draw, which keeps the model in step.
  int Range(int low, int high) {
    return static_cast<int>(std::nearbyint(low + Next() * (high - low)));
  }
};

class TextPatternTest : public test::HeadlessTest {
 protected:
  // A 25-row monochrome text screen before the banner: PatternRows 21.
  void SetUp() override {
    HeadlessTest::SetUp();
    g_shared.ScreenRows = 25;
    g_shared.PatternRows = 21;
    g_shared.ColorDisplay = 0;
    g_settings.CharacterIndex = 2;  // the full block: no draw
    g_settings.TaleFade = 0;
    machine::g_random.RandomSeed = 0x123456;
  }
};

TEST_F(TextPatternTest, BlewPieWalksFromTheMiddleWithTwoDrawsAStep) {
  ModelRandom model{0x123456};
  int row = 10, col = 40, count = 0, period = 0;  // 21 / 2 = 10.5 goes to 10
  for (int step = 0; step < 3000; ++step) {
    BlewPieStep();
    // Both counters start at 0, so the first step draws a period at once. A period of 3 then lets
    // three steps pass and is replaced on the fourth.
    if (++count > period) {
      count = 0;
      period = model.Range(1, 200);
    }
    // floor(Next * 3) - 1 gives -1, 0 or 1 with equal chances. The row's draw must come before the
    // column's. A step over an edge stays on the edge, so from row 1 a -1 leaves row 1.
    row = std::clamp(row + static_cast<int>(std::floor(model.Next() * 3)) - 1, 1, 21);
    col = std::clamp(col + static_cast<int>(std::floor(model.Next() * 3)) - 1, 1, 80);
    ASSERT_EQ(CellAt(row, col).ch, 219) << "step " << step;
    ASSERT_EQ(machine::g_screen.cursor_row, row);
    ASSERT_EQ(machine::g_screen.cursor_col, col + 1);
  }
  // Equal states at the end show that the pattern took as many draws as the model; an extra unused
  // draw would pass the cell checks of the last step.
  EXPECT_EQ(machine::g_random.RandomSeed, model.seed);
  EXPECT_EQ(CellAt(22, 40).ch, ' ');  // never below the pattern area
}

TEST_F(TextPatternTest, RandomSpotsCoversTheAreaWithHalfWeightEdges) {
  ModelRandom model{0x123456};
  int count = 0, period = 0;
  int row_hits[22] = {};
  for (int step = 0; step < 20000; ++step) {
    RandomSpotsStep();
    if (++count > period) {
      count = 0;
      period = model.Range(1, 1000);
    }
    // A value below 1.5 goes to row 1, an interval half as wide as that of row 2. In 20000 steps
    // an inner row expects 1000 hits and an edge row 500, hence the doubling in the last checks.
    int row = static_cast<int>(std::nearbyint(model.Next() * 20 + 1));
    int col = static_cast<int>(std::nearbyint(model.Next() * 79 + 1));
    ASSERT_EQ(CellAt(row, col).ch, 219);
    ++row_hits[row];
  }
  EXPECT_EQ(machine::g_random.RandomSeed, model.seed);
  EXPECT_NEAR(row_hits[1] * 2.0 / row_hits[10], 1.0, 0.25);
  EXPECT_NEAR(row_hits[21] * 2.0 / row_hits[11], 1.0, 0.25);
}

TEST_F(TextPatternTest, DizzyTurnsClockwiseAtRunEndsAndEdges) {
  ModelRandom model{0x123456};
  // Directions 0 to 3 are up, right, down and left. With run_length 0 the first step turns at
  // once, from up to right.
  int row = 12, col = 40, dir = 0, count = 0, period = 0, run = 0, run_length = 0;
  for (int step = 0; step < 5000; ++step) {
    DizzyStep();
    if (++count > period) {
      count = 0;
      period = model.Range(1, 50);
    }
    if (++run > run_length) {
      run = 0;
      run_length = static_cast<int>(std::nearbyint(model.Next() * 10 + 1));
      dir = (dir + 1) % 4;
    }
    int dr[] = {-1, 0, 1, 0}, dc[] = {0, 1, 0, -1};
    int r = row + dr[dir], c = col + dc[dir];
    // A move that would leave the area only turns: the spot keeps its cell for this step and goes
    // the new way on the next, unless a run ends first.
    if (r < 1 || r > 21 || c < 1 || c > 80) {
      dir = (dir + 1) % 4;
    } else {
      row = r;
      col = c;
    }
    ASSERT_EQ(machine::g_screen.cursor_row, row) << step;
    ASSERT_EQ(machine::g_screen.cursor_col, col + 1) << step;
  }
  EXPECT_EQ(machine::g_random.RandomSeed, model.seed);
}

TEST_F(TextPatternTest, DizzyStartsAtHalfTheScreenRowsAndFirstMovesRight) {
  DizzyStep();
  EXPECT_EQ(CellAt(12, 41).ch, 219);  // 25 / 2 = 12.5 goes to 12
}

TEST_F(TextPatternTest, ColourDisplaysPickAColourEachPeriodAndRandomSetsDrawPerCell) {
  g_shared.ColorDisplay = -1;
  g_settings.CharacterIndex = 5;  // the two faces
  g_settings.ColorRange = 7;
  ModelRandom model{0x123456};
  BlewPieStep();
  // The period itself is not needed here, but its draw comes first and has to be consumed.
  model.Range(1, 200);
  int fg;
  // Colours 0 and 8 are drawn again, so the number of draws varies with the seed. The character's
  // draw follows, and the two of the walk come last.
  do fg = static_cast<int>(std::nearbyint(model.Next() * 7));
  while (fg == 0 || fg == 8);
  int face = model.Range(1, 2);
  int row = std::clamp(10 + static_cast<int>(std::floor(model.Next() * 3)) - 1, 1, 21);
  int col = std::clamp(40 + static_cast<int>(std::floor(model.Next() * 3)) - 1, 1, 80);
  EXPECT_EQ(CellAt(row, col),
            (machine::Cell{static_cast<uint8_t>(face), static_cast<uint8_t>(fg), 0}));
  EXPECT_EQ(machine::g_random.RandomSeed, model.seed);
}

TEST_F(TextPatternTest, TaleFadeErasesTheCellDrawn1999CellsBefore) {
  g_settings.TaleFade = -1;
  g_settings.Background = 0;
  machine::SetColor(7, 0);
  // Call n is recorded in entry n modulo 2000: call 2000 fills entry 0, and call 2001 goes to
  // entry 1.
  for (int i = 0; i < 2000; ++i) RandomSpotsStep();
  EXPECT_TRUE(g_drawing.TrailFull);
  EXPECT_EQ(g_drawing.TrailIndex, 0);
  // The 2001st call overwrites entry 1 and blanks the cell of entry 2,
  // recorded 1999 calls before.
  int first_row = g_drawing.TrailRows[2], first_col = g_drawing.TrailCols[2];
  RandomSpotsStep();
  // The new spot must lie elsewhere, or the checks below would look at a cell both drawn and
  // erased in one call.
  ASSERT_FALSE(first_row == g_drawing.TrailRows[1] && first_col == g_drawing.TrailCols[1]);
  // The erase writes a full block in the Background colour over the oldest cell.
  EXPECT_EQ(CellAt(first_row, first_col).fg, 0);
  EXPECT_EQ(CellAt(first_row, first_col).ch, 219);
}

}  // namespace
}  // namespace glw
