// Symmetry and RandomizePalette against a model written from their rules,
// plus the first call's draw order, cycleLimit, renewals by phase count and
// by clock, and the grid of one cell.
#include "program/display/symmetry.h"

#include <gtest/gtest.h>

#include "graphics_test_support.h"
#include "machine/clock.h"
#include "program/display/patterns.h"

namespace glw {
namespace {

using test::Current;
using test::GraphicsTest;
using test::ModelFill;
using test::ModelFrame;
using test::Pixel;
using test::Replay;

// Three draws, red first, each scaled to 0 to 63, with red in the lowest byte: draws that round to
// 63, 0 and 1 give 63 + 65536 = 65599. Each has its own statement because C++ leaves the order of
// operands in one sum open, and another order would swap the colours.
uint32_t RandomColor(Replay& r) {
  int red = Replay::Round(r.R() * 63);
  int green = Replay::Round(r.R() * 63);
  int blue = Replay::Round(r.R() * 63);
  return static_cast<uint32_t>(red + 256 * green + 65536 * blue);
}

// The expected behaviour as a function object: one call is one step, and the fields carry over
// between calls. Every draw moves the same seed, so an extra, missing or reordered draw here
// changes all the steps after it.
struct SymmetryModel {
  bool started = false;
  int n = 0, cw = 0, ch = 0, count = 0, length = 0, cycles = 0, limit = 0, side = 0;
  float deadline = 0;
  void operator()(Replay& r) {
    const int w = g_shared.ScreenWidth, h = g_shared.PatternHeight;
    if (!started) {
      started = true;
      // The grid of 10 is never drawn. With count, length, cycles and limit all 0, the first call
      // goes straight through both conditions below and renews it, so its only lasting effect is
      // the first limit, 250 / 10 = 25.
      n = 10, cw = Replay::Round(w / 10.0), ch = Replay::Round(h / 10.0);
      deadline = machine::ClockSeconds() + 60.0f;
    }
    // The comparison is strict, so a phase lasts length + 1 steps: with length 3, the step that
    // starts the phase sets count to 0, the next three bring it to 3, and the one after starts a
    // new phase.
    if (++count > length) {
      count = 0;
      // The clock is looked at only here, inside a change of phase, so a passed deadline waits for
      // the phase to finish.
      if (++cycles > limit || machine::ClockSeconds() > deadline) {
        deadline = machine::ClockSeconds() + 60.0f;
        cycles = 0;
        // Must come before n is drawn again: the limit is worked out from the grid being replaced,
        // not from the new one.
        limit = Replay::Round(250.0 / n);
        machine::SetPaletteEntry(g_settings.Background, RandomColor(r));
        ModelFill(0, 0, w, h, g_settings.Background);
        // Gives 1 to 10 cells a side. Draws under 1/18 give 1, because 9 / 18 + 1 = 1.5 is where
        // rounding moves on to 2.
        n = Replay::Round(r.R() * 9 + 1);
        cw = Replay::Round(static_cast<double>(w) / n),
        ch = Replay::Round(static_cast<double>(h) / n);
        // The cell size is rounded, so the last line need not meet the edge: 7 cells in a height
        // of 480 are 69 each and end at 483, while in a width of 640 they are 91 each and end at
        // 637.
        for (int i = 0; i <= n; ++i) ModelFrame(0, i * ch, w, i * ch, 0);
        for (int i = 0; i <= n; ++i) ModelFrame(i * cw, 0, i * cw, h, 0);
      }
      r.PickColor();
      // The largest side shrinks as the grid grows. With n = 10 the factor 5 - 10 / 2.0 is 0 and
      // side is 1 whatever is drawn, but the draw still has to be made to keep the seed in step.
      side = Replay::Round(r.R() * (5 - n / 2.0) + 1);
      length = Replay::Round(r.R() * 200 / n + 1);
    }
    // The offset runs from 1 to cw - side - 1, so the square's far edge, ox + side, reaches cw - 1
    // at most and stays off the lines between cells.
    int ox = Replay::Round(r.R() * (cw - side - 2) + 1);
    int oy = Replay::Round(r.R() * (ch - side - 2) + 1);
    // The mirrored square keeps the same margin from the opposite edge: with cw = 64, side = 3 and
    // ox = 10, ox2 is 51, and the square ends at 54, 10 short of 64.
    int ox2 = cw - ox - side, oy2 = ch - oy - side;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // Two x and two y positions make four squares a cell. They may overlap, which does no harm
        // as all have the same colour.
        for (int x : {i * cw + ox, i * cw + ox2}) {
          for (int y : {j * ch + oy, j * ch + oy2}) ModelFill(x, y, x + side, y + side, Current());
        }
      }
    }
  }
};

struct SymmetryCase {
  const char* name;
  int steps;
  uint32_t seed;
  int background;
  int pattern_height;
  int64_t micros_between_steps;  // moves the virtual clock so deadlines pass
};
// GoogleTest finds this by argument lookup and shows the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const SymmetryCase& c, std::ostream* out) {
  *out << c.name;
}

// The parameter interface is a second base, so the same fixture serves both TEST_P and the plain
// TEST_F tests below; GetParam may be called only in the former.
class SymmetryTest : public GraphicsTest, public ::testing::WithParamInterface<SymmetryCase> {};

// Runs the real steps first and keeps copies of their results, then resets everything and runs the
// model from the same seed and settings, and compares the two.
TEST_P(SymmetryTest, MatchesTheModel) {
  const SymmetryCase& c = GetParam();
  g_settings.Background = static_cast<int16_t>(c.background);
  g_shared.PatternHeight = static_cast<int16_t>(c.pattern_height);
  // Both runs see the same clock readings: the clock moves between steps and
  // is wound back before the model runs.
  int64_t start = Host().ElapsedMicros();
  auto step = [&] {
    SymmetryStep();
    Host().Wait(c.micros_between_steps);
  };
  // Taken before the steps run, since a step changes Foreground, and put back after Install has
  // reset the program's state.
  SettingsRecord settings = g_settings;
  FreshScreen();
  machine::g_random.RandomSeed = c.seed;
  for (int i = 0; i < c.steps; ++i) step();
  // These are copies, not references: Install below resets the state, and the model then draws on
  // the same global screen.
  test::Picture actual = test::Pixels();
  auto palette = machine::g_screen.palette;
  uint32_t seed = machine::g_random.RandomSeed;
  SymmetryState state = g_symmetry;

  Install(hosts::headless::HeadlessOptions{});
  g_shared.CommandLine = "/MONTYPE=7";
  SetUpDisplay();
  g_settings = settings;
  g_shared.PatternHeight = static_cast<int16_t>(c.pattern_height);
  // The model's deadlines come from the clock, so a different starting time could renew the grid
  // at other steps.
  ASSERT_EQ(Host().ElapsedMicros(), start);
  Replay replay{c.seed};
  SymmetryModel model;
  for (int i = 0; i < c.steps; ++i) {
    model(replay);
    Host().Wait(c.micros_between_steps);
  }
  EXPECT_EQ(seed, replay.seed);
  EXPECT_EQ(test::PictureDifference(actual, test::Pixels()), "");
  EXPECT_EQ(palette, machine::g_screen.palette);
  EXPECT_EQ(state.N, model.n);
  EXPECT_EQ(state.CycleLimit, model.limit);
}

// ByPhaseCount keeps the clock still, so only the count can renew the grid. ByClock covers 1500 x
// 0.2 s = 300 s, enough to pass the 60 s deadline several times. GridLinesShow has a background
// other than 0, against which lines of colour 0 stand out.
INSTANTIATE_TEST_SUITE_P(Cases, SymmetryTest,
                         ::testing::Values(SymmetryCase{"ByPhaseCount", 1500, 0x123456, 0, 480, 0},
                                           SymmetryCase{"ByClock", 1500, 0x654321, 0, 480, 200'000},
                                           SymmetryCase{"GridLinesShow", 800, 0x0ABCDE, 5, 480,
                                                        50'000},
                                           SymmetryCase{"Banner", 600, 0xFACADE, 0, 420, 4'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SymmetryTest, FirstCallDrawOrder) {
  // RandomizePalette's three, the grid size, PickDrawColor's, side,
  // phaseLength, offX, offY.
  Replay r{machine::g_random.RandomSeed};
  uint32_t background_color = RandomColor(r);
  int n = Replay::Round(r.R() * 9 + 1);
  r.PickColor();
  int color = g_settings.Foreground;
  int side = Replay::Round(r.R() * (5 - n / 2.0) + 1);
  int length = Replay::Round(r.R() * 200 / n + 1);
  int cw = Replay::Round(640.0 / n), ch = Replay::Round(480.0 / n);
  int ox = Replay::Round(r.R() * (cw - side - 2) + 1);
  int oy = Replay::Round(r.R() * (ch - side - 2) + 1);
  // Overwrites the colour the replay has just picked, so that the check below sees the step's own
  // choice.
  g_settings.Foreground = 7;
  SymmetryStep();
  const SymmetryState& s = g_symmetry;
  EXPECT_EQ(machine::g_screen.palette[0], background_color);
  EXPECT_EQ(s.N, n);
  EXPECT_EQ(s.CycleLimit, 25);  // from the first grid of 10
  EXPECT_EQ(s.CycleCount, 0);
  EXPECT_EQ(g_settings.Foreground, color);
  EXPECT_EQ(s.Side, side);
  EXPECT_EQ(s.PhaseLength, length);
  EXPECT_EQ(s.OffX, ox);
  EXPECT_EQ(s.OffY, oy);
  EXPECT_EQ(s.OffX2, cw - ox - side);
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
  EXPECT_FLOAT_EQ(s.Deadline, 43200.0f + 60.0f);
  EXPECT_EQ(Pixel(ox, oy), color);
  // The lower left corner of the doubly mirrored square in the last cell, where oy2 + side comes
  // to ch - oy.
  EXPECT_EQ(Pixel((n - 1) * cw + cw - ox - side, (n - 1) * ch + ch - oy), color);
  EXPECT_EQ(Pixel(ox + side, oy + side), color);
  // One pixel right of the first square, which shows that the square stops at ox + side, unless
  // the mirrored square happens to cover that pixel.
  const int beside = ox + side + 1, ox2 = cw - ox - side;
  EXPECT_EQ(Pixel(beside, oy), beside >= ox2 && beside <= ox2 + side ? color : 0);
}

struct LimitCase {
  int n, limit;
};

// 250 / 4 = 62.5 gives 62, a half rounded to even; 250 / 7 = 35.7 gives 36.
TEST_F(SymmetryTest, CycleLimitComesFromTheReplacedGrid) {
  for (LimitCase c : {LimitCase{4, 62}, LimitCase{3, 83}, LimitCase{10, 25}, LimitCase{1, 250},
                      LimitCase{7, 36}, LimitCase{8, 31}, LimitCase{2, 125}, LimitCase{6, 42}}) {
    SymmetryState& s = g_symmetry;
    s = SymmetryState{};
    s.Started = true;
    s.N = static_cast<int16_t>(c.n);
    s.CellW = 64, s.CellH = 48;
    s.Deadline = 1e6f;
    // Both counters stand at their limits, so the next step changes phase and renews the grid; the
    // distant deadline leaves the count as the only cause.
    s.StepCount = 5, s.PhaseLength = 5;
    s.CycleCount = 9, s.CycleLimit = 9;
    SymmetryStep();
    EXPECT_EQ(s.CycleLimit, c.limit) << "grid of " << c.n;
    EXPECT_EQ(s.CycleCount, 0);
  }
}

TEST_F(SymmetryTest, PhaseLengthRoundsTheExactQuotient) {
  // On a grid of 5 a draw of 11/16 gives 11/16 / 5 x 200 + 1 = 28.5 exactly,
  // which rounds to the even 28; the colour and side draws come first.
  SymmetryState& s = g_symmetry;
  s = SymmetryState{};
  s.Started = true;
  s.N = 5, s.CellW = 128, s.CellH = 96;
  s.Deadline = 1e6f;
  s.StepCount = 3, s.PhaseLength = 3;
  s.CycleCount = 0, s.CycleLimit = 50;
  // Works backwards through the three draws of a phase change: this seed stands before the length
  // draw, and two more steps back stand before the side and colour draws. No renewal may happen,
  // as its draws would come first.
  uint32_t side_draw = test::SeedBefore(0xB00000);
  machine::g_random.RandomSeed = test::SeedBefore(test::SeedBefore(side_draw));
  SymmetryStep();
  EXPECT_EQ(s.CycleCount, 1);
  EXPECT_EQ(g_settings.Foreground, 12);  // round(0xCC2AD6 / 2^24 x 15)
  EXPECT_EQ(s.Side, 2);                  // round(0x3DF641 / 2^24 x 2.5 + 1)
  EXPECT_EQ(s.PhaseLength, 28);
}

TEST_F(SymmetryTest, ClockRenewsOnlyAtAChangeOfPhase) {
  SymmetryState& s = g_symmetry;
  s = SymmetryState{};
  s.Started = true;
  s.N = 3, s.CellW = 213, s.CellH = 160, s.Side = 2;
  s.Deadline = machine::ClockSeconds() + 60.0f;
  s.CycleLimit = 50, s.CycleCount = 7;
  // The next step raises the count to 1, within the length of 3, so no new phase starts although
  // the deadline has passed.
  s.StepCount = 0, s.PhaseLength = 3;
  Host().Wait(61'000'000);
  uint32_t seed = machine::g_random.RandomSeed;
  SymmetryStep();  // mid-phase: only the two offsets are drawn
  Replay r{seed};
  r.R(), r.R();
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
  EXPECT_EQ(s.N, 3);
  EXPECT_EQ(s.CycleCount, 7);
  s.StepCount = 3;
  SymmetryStep();  // a new phase with the deadline passed renews the grid
  EXPECT_EQ(s.CycleCount, 0);
  EXPECT_EQ(s.CycleLimit, 83);
  EXPECT_FLOAT_EQ(s.Deadline, machine::ClockSeconds() + 60.0f);
  // Before the deadline a new phase only counts.
  s.StepCount = s.PhaseLength;
  SymmetryStep();
  EXPECT_EQ(s.CycleCount, 1);
}

TEST_F(SymmetryTest, OneCellMirrorsAboutTheCentreOfTheArea) {
  // Skips the three palette draws that come first in a renewal and tests the fourth, which sets
  // the grid size.
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) {
    for (int i = 0; i < 3; ++i) r.R();
    return r.R() < 1.0 / 18;  // n = round(r x 9 + 1) = 1
  });
  SymmetryStep();
  const SymmetryState& s = g_symmetry;
  ASSERT_EQ(s.N, 1);
  EXPECT_EQ(s.CellW, 640);
  EXPECT_EQ(s.CellH, 480);
  int c = g_settings.Foreground;
  EXPECT_EQ(Pixel(s.OffX, s.OffY), c);
  // The mirrored square starts at 640 - OffX - Side, and its last column is 640 - OffX.
  EXPECT_EQ(Pixel(640 - s.OffX, s.OffY), c);  // the mirror of the far corner
  EXPECT_EQ(Pixel(640 - s.OffX, 480 - s.OffY), c);
  EXPECT_EQ(Pixel(s.OffX, 480 - s.OffY), c);
}

TEST_F(SymmetryTest, CellHeightKeepsTheBannerAreaUntilRenewal) {
  g_shared.PatternHeight = 420;
  SymmetryStep();
  int n = g_symmetry.N;
  EXPECT_EQ(g_symmetry.CellH, Replay::Round(420.0 / n));
  g_shared.PatternHeight = 480;
  // The phase length is at least 1, so the next step stays within the phase and must not take up
  // the new height.
  g_symmetry.StepCount = 0;
  SymmetryStep();
  EXPECT_EQ(g_symmetry.CellH, Replay::Round(420.0 / n));
}

TEST_F(SymmetryTest, RandomizePaletteDrawsRedGreenBlue) {
  Replay r{machine::g_random.RandomSeed};
  uint32_t value = RandomColor(r);
  RandomizePalette(9);
  EXPECT_EQ(machine::g_screen.palette[9], value);
  EXPECT_EQ(machine::g_screen.palette[0], machine::kDefaultPalette[0]);
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
}

}  // namespace
}  // namespace glw
