// The Tree: its figure, offsets, bulbs and redraws, checked cell by cell
// against a model that replays the documented draws from a known seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_model.h"
#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using test::CellModel;
using test::HeadlessTest;

// One horizontal stretch of a single character, with both end columns included: {6, 16, 26, 219}
// is 11 blocks in row 6. Rows and columns count from 1, before the offsets are added.
struct Run {
  int row, first, last, ch;
};
const Run kBody[] = {
    {2, 21, 21, 219},  {3, 20, 22, 219},  {4, 19, 23, 219},  {5, 18, 25, 219},  {6, 16, 26, 219},
    {7, 19, 27, 219},  {8, 17, 25, 219},  {9, 15, 26, 219},  {10, 14, 28, 219}, {11, 13, 30, 219},
    {12, 11, 28, 219}, {13, 9, 29, 219},  {14, 11, 30, 219}, {15, 10, 31, 219}, {16, 8, 32, 219},
    {17, 5, 34, 219},  {18, 3, 33, 219},  {19, 7, 34, 219},  {20, 6, 36, 219},  {21, 4, 38, 219},
    {22, 3, 4, 219},   {22, 10, 33, 219}, {23, 9, 14, 219},  {23, 19, 22, 219}, {23, 26, 35, 219},
    {24, 35, 36, 219}, {24, 18, 23, 178}, {25, 18, 23, 178},
};
// Entry 0 of the table below is a filler, so that an index equals the bulb's number. The star is
// entries 24 to 28, its centre last. The bulbs start as spaces, dark holes in the body.
struct Spot {
  int row, col, ch;
};
// Bulbs 1 to 23, then the star.
const Spot kSpots[] = {
    {0, 0, 0},    {5, 20, 32},  {6, 21, 32},  {7, 22, 32},  {8, 24, 32},  {9, 25, 32},
    {10, 24, 32}, {11, 22, 32}, {11, 20, 32}, {12, 17, 32}, {12, 15, 32}, {13, 12, 32},
    {14, 13, 32}, {15, 16, 32}, {15, 18, 32}, {16, 22, 32}, {16, 26, 32}, {17, 30, 32},
    {18, 29, 32}, {19, 26, 32}, {20, 22, 32}, {20, 18, 32}, {21, 14, 32}, {22, 11, 32},
    {2, 20, 196}, {2, 22, 196}, {1, 21, 179}, {3, 21, 179}, {2, 21, 15},
};

// Draws from the same generator as the program, so a model run moves the program's state and the
// seed has to be set again before TreeStep.
double R() {
  return static_cast<double>(machine::NextRandom());
}

// The offsets outlive the figure's drawing, because each later bulb is placed relative to the last
// figure.
struct TreeModel {
  int row_offset = 0, col_offset = 0;
};

// Replays the drawing of the whole figure: two draws, the row offset first, then body, bulbs with
// star, and text. The order matters, since bulbs and star overwrite cells of the body.
void ModelFigure(CellModel& m, TreeModel& t) {
  t.row_offset = RoundHalfEven(R() * 5);
  t.col_offset = RoundHalfEven(R() * 30);
  // The figure is 25 rows high. On 25 rows any offset becomes 0, on 28 rows 5 becomes 3. The cut
  // comes after both draws, so the sequence does not depend on the screen.
  if (m.rows < 30 && t.row_offset > m.rows - 25) t.row_offset = m.rows - 25;
  m.fg = 2;
  for (const Run& run : kBody) {
    m.Put(run.row + t.row_offset, run.first + t.col_offset,
          std::string(static_cast<size_t>(run.last - run.first + 1), static_cast<char>(run.ch)));
  }
  m.fg = 12;
  for (int i = 1; i <= 28; ++i) {
    m.Put(kSpots[i].row + t.row_offset, kSpots[i].col + t.col_offset,
          std::string(1, static_cast<char>(kSpots[i].ch)));
  }
  m.SetCursor(t.row_offset + 3, t.col_offset + 35);
  m.Write("   H A P P Y", true);
  m.SetCursor(t.row_offset + 5, t.col_offset + 35);
  m.Write("H O L I D A Y S !", true);
}

// Replays one bulb change: two draws for a bulb switched off, three for one that is lit.
void ModelBulb(CellModel& m, const TreeModel& t) {
  // The result runs from 1 to 23 and so leaves out the star; bulbs 1 and 23 come up half as often
  // as the others.
  int k = RoundHalfEven(R() * 22 + 1);
  m.SetCursor(kSpots[k].row + t.row_offset, kSpots[k].col + t.col_offset);
  // An unlit bulb is a full block in the body's colour 2 and vanishes into the tree.
  if (R() < 0.5) {
    m.fg = 2;
    m.Write("\xDB");
  } else {
    // The sum lies between 9 and just over 15.4, which gives the bright colours 9 to 15.
    m.fg = RoundHalfEven(R() * 6.400000095367432 + 9);
    m.Write("\x0F");
  }
}

// The generator state whose next draws are r1, r2 with round(r1 x 5) and
// round(r2 x 30) the wanted offsets.
uint32_t SeedForOffsets(int row_offset, int col_offset) {
  // Tries the states in turn until the first two draws give both offsets. The search leaves the
  // generator advanced, so callers must store the returned seed before they step.
  for (uint32_t seed = 1; seed < (1u << 24); ++seed) {
    machine::g_random.RandomSeed = seed;
    if (RoundHalfEven(R() * 5) != row_offset) continue;
    if (RoundHalfEven(R() * 30) == col_offset) return seed;
  }
  ADD_FAILURE() << "no seed for offsets " << row_offset << ", " << col_offset;
  return 0;
}

class TreeTest : public HeadlessTest {
 protected:
  // The command line goes in first, because its /MONTYPE value is what selects the screen being
  // set up.
  void OnScreen(const char* command_line) {
    g_shared.CommandLine = command_line;
    SetUpDisplay();
  }
};

struct ReplayCase {
  const char* command_line;
  uint32_t seed;
  int steps;
  std::vector<int> restarts;  // steps (from 1) run with RestartPattern set
};

TEST_F(TreeTest, StepsMatchTheReplayedDraws) {
  const ReplayCase cases[] = {
      {"/MONTYPE=7", 0x123456, 1, {}},         {"/MONTYPE=7", 0x0A0B0C, 40, {}},
      {"/MONTYPE=7", 0xFEDCBA, 300, {7, 150}}, {"/MONTYPE=3", 0x123456, 1, {}},
      {"/MONTYPE=3", 0x0A0B0C, 40, {}},        {"/MONTYPE=3", 0x777777, 300, {2, 90, 91}},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(std::string(c.command_line) + " seed " + std::to_string(c.seed) + " steps " +
                 std::to_string(c.steps));
    Install({});
    OnScreen(c.command_line);
    // The model begins as a copy of the screen before the tree is drawn, so cells the tree leaves
    // alone are compared too.
    CellModel m = CellModel::OfScreen();
    TreeModel t;
    machine::g_random.RandomSeed = c.seed;
    auto restarted = [&c](int step) {
      for (int r : c.restarts) {
        if (r == step) return true;
      }
      return false;
    };
    // The model runs through all its steps before the program starts. Both use one generator, and
    // taking turns would let each consume the other's draws.
    for (int step = 1; step <= c.steps; ++step) {
      // A step that draws the figure also changes a bulb, so it takes two draws more than an
      // ordinary one.
      if (step == 1 || restarted(step)) ModelFigure(m, t);
      ModelBulb(m, t);
    }
    uint32_t seed_after = machine::g_random.RandomSeed;
    // Back to the starting seed: the program now has to repeat the draws the model has just made.
    machine::g_random.RandomSeed = c.seed;
    for (int step = 1; step <= c.steps; ++step) {
      g_shared.RestartPattern = restarted(step) ? -1 : 0;
      TreeStep();
    }
    EXPECT_TRUE(m.Matches());
    EXPECT_EQ(machine::g_random.RandomSeed, seed_after);
  }
}

TEST_F(TreeTest, FigureAtOffsetZeroHasItsStarAndTrunk) {
  OnScreen("/MONTYPE=7");
  uint32_t seed = SeedForOffsets(0, 0);
  machine::g_random.RandomSeed = seed;
  TreeStep();
  auto& cell = machine::CellAt;
  EXPECT_EQ(cell(2, 21).ch, 15);
  EXPECT_EQ(cell(2, 21).fg, 12);
  EXPECT_EQ(cell(2, 20).ch, 196);
  EXPECT_EQ(cell(2, 22).ch, 196);
  EXPECT_EQ(cell(1, 21).ch, 179);
  EXPECT_EQ(cell(3, 21).ch, 179);
  // The trunk fills columns 18 to 23 exactly, hence the blanks expected at 17 and 24.
  for (int row : {24, 25}) {
    EXPECT_EQ(cell(row, 17).ch, ' ') << row;
    EXPECT_EQ(cell(row, 24).ch, ' ') << row;
    for (int col = 18; col <= 23; ++col) {
      EXPECT_EQ(cell(row, col).ch, 178) << row << "," << col;
      EXPECT_EQ(cell(row, col).fg, 2) << row << "," << col;
    }
  }
  // Column 35 is index 34 of the row's text.
  EXPECT_EQ(test::HeadlessTest::RowText(3).substr(34, 12), "   H A P P Y");
  EXPECT_EQ(test::HeadlessTest::RowText(5).substr(34, 17), "H O L I D A Y S !");
  EXPECT_EQ(cell(5, 35).fg, 12);
  EXPECT_EQ(test::HeadlessTest::RowText(26), std::string(80, ' '));
}

TEST_F(TreeTest, WideOffsetMovesTheSecondWordsToTheNextRow) {
  // At column offset 30 the text starts at column 65 and does not fit the
  // row, so the whole text goes to the start of the next row.
  OnScreen("/MONTYPE=7");
  // The first words take 12 characters, columns 65 to 76, and stay in row 3 + 2 = 5. The second
  // take 17 and would end at column 81, so they move from row 7 to row 8.
  machine::g_random.RandomSeed = SeedForOffsets(2, 30);
  TreeStep();
  EXPECT_EQ(test::HeadlessTest::RowText(5).substr(64, 12), "   H A P P Y");
  EXPECT_EQ(test::HeadlessTest::RowText(7).substr(64), std::string(16, ' '));
  EXPECT_EQ(test::HeadlessTest::RowText(8).substr(0, 17), "H O L I D A Y S !");
}

TEST_F(TreeTest, ShortScreenKeepsTheWholeFigure) {
  // The draws are the same on both screens; on 25 rows the figure always
  // starts at the top, on 30 rows at the drawn offset.
  for (int wanted = 0; wanted <= 5; ++wanted) {
    SCOPED_TRACE(wanted);
    // With column offset 7 the star's centre moves from column 21 to 28, and the trunk's left edge
    // from 18 to 25.
    uint32_t seed = SeedForOffsets(wanted, 7);
    uint32_t after[2] = {0, 0};
    int index = 0;
    for (const char* screen : {"/MONTYPE=7", "/MONTYPE=3"}) {
      Install({});
      OnScreen(screen);
      machine::g_random.RandomSeed = seed;
      TreeStep();
      after[index++] = machine::g_random.RandomSeed;
      int top = g_shared.ScreenRows < 30 ? 0 : wanted;
      EXPECT_EQ(machine::CellAt(top + 1, 28).ch, 179) << screen;
      EXPECT_EQ(machine::CellAt(top + 2, 28).ch, 15) << screen;
      EXPECT_EQ(machine::CellAt(top + 25, 25).ch, 178) << screen;
    }
    // Equal states show that limiting the row offset costs or saves no draw.
    EXPECT_EQ(after[0], after[1]);
  }
}

TEST_F(TreeTest, LitColourUsesTheSinglePrecisionConstant) {
  // r = 15/64 gives r x 6.4 = 1.5 exactly; the single-precision 6.4 is a
  // little larger, so the colour rounds up to 11 instead of halving to 10.
  // Likewise r = 55/64 gives 15 instead of 14.
  struct Case {
    uint32_t third_draw_seed;
    int bulb, colour;
  } cases[] = {{3932160, 22, 11}, {14417920, 14, 15}};
  uint32_t inverse = 1;
  // Inverts the generator's multiplier modulo 2^32. Each round doubles the number of correct low
  // bits, from 1 to 2, 4 and so on, so five rounds would do. An inverse exists because the
  // multiplier is odd.
  for (int i = 0; i < 24; ++i) inverse *= 2 - 0xFD43FDu * inverse;
  // Undoes one draw: takes away the increment, multiplies by the inverse and keeps 24 bits.
  auto previous = [inverse](uint32_t s) { return ((s - 0xC39EC3u) * inverse) & 0xFFFFFFu; };
  for (const Case& c : cases) {
    Install({});
    OnScreen("/MONTYPE=7");
    machine::g_random.RandomSeed = SeedForOffsets(0, 0);
    TreeStep();
    // The figure stands already, so this step takes only the bulb's draws: number, switch and
    // colour. Three states back, the third draw lands on the wanted seed; the check after the step
    // would fail for an unlit bulb, which takes two.
    machine::g_random.RandomSeed = previous(previous(previous(c.third_draw_seed)));
    TreeStep();
    EXPECT_EQ(machine::g_random.RandomSeed, c.third_draw_seed);
    const machine::Cell& bulb = machine::CellAt(kSpots[c.bulb].row, kSpots[c.bulb].col);
    EXPECT_EQ(bulb.ch, 15);
    EXPECT_EQ(bulb.fg, c.colour);
  }
}

TEST_F(TreeTest, BulbsSwitchButTheStarNeverDoes) {
  OnScreen("/MONTYPE=7");
  machine::g_random.RandomSeed = SeedForOffsets(0, 0);
  TreeStep();
  std::vector<machine::Cell> star;
  for (int i = 24; i <= 28; ++i) star.push_back(machine::CellAt(kSpots[i].row, kSpots[i].col));
  bool seen_off = false, seen_lit = false;
  // About 90 changes fall to each inner bulb and 45 to the first and last. A bulb not reached
  // would still be a space and fail the check below.
  for (int step = 0; step < 2000; ++step) TreeStep();
  for (int i = 1; i <= 23; ++i) {
    const machine::Cell& bulb = machine::CellAt(kSpots[i].row, kSpots[i].col);
    EXPECT_TRUE((bulb.ch == 219 && bulb.fg == 2) || (bulb.ch == 15 && bulb.fg >= 9)) << i;
    seen_off |= bulb.ch == 219;
    seen_lit |= bulb.ch == 15;
  }
  EXPECT_TRUE(seen_off);
  EXPECT_TRUE(seen_lit);
  for (int i = 24; i <= 28; ++i) {
    EXPECT_EQ(machine::CellAt(kSpots[i].row, kSpots[i].col), star[static_cast<size_t>(i - 24)])
        << i;
  }
}

TEST_F(TreeTest, PatternSixDispatchesToTheTree) {
  OnScreen("/MONTYPE=3");
  g_drawing.BannerStage = 99;
  g_settings.PatternNumber = 6;
  // The offsets come from the first two draws, so the star is expected at row 2, column 21 on the
  // footing that PatternStep takes no draw ahead of the tree.
  machine::g_random.RandomSeed = SeedForOffsets(0, 0);
  PatternStep();
  EXPECT_EQ(machine::CellAt(2, 21).ch, 15);
}

}  // namespace
}  // namespace glw
