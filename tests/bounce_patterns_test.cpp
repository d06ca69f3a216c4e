// Roving Boxes, Ledges and Sticks against a model written from their rules,
// plus the margin bounce that turns one coordinate a step, Ledges' bounces
// against its breathing size and first clearing, and the Sticks trail.
#include "program/display/bounce_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics_test_support.h"
#include "program/display/patterns.h"

namespace glw {
namespace {

using test::Current;
using test::GraphicsTest;
using test::ModelFill;
using test::ModelFrame;
using test::Pixel;
using test::Replay;

// W and H read the shared state at every call, so the models follow the pattern height a test case
// sets.
int W() {
  return g_shared.ScreenWidth;
}
int H() {
  return g_shared.PatternHeight;
}

// Corners are ordered x1, y1, x2, y2, as in Bounce: even indexes are x, odd ones y.
void StartCorners(int c[4]) {
  c[0] = Replay::Round(W() / 2.0 - 10), c[1] = Replay::Round(H() / 2.0 - 10);
  c[2] = Replay::Round(W() / 2.0 + 10), c[3] = Replay::Round(H() / 2.0 + 10);
}

// Negates the velocity of the first coordinate whose next position leaves
// the margin; says whether one did.
bool Bounce(const int c[4], int v[4]) {
  for (int k = 0; k < 4; ++k) {
    int next = c[k] + v[k], extent = k % 2 == 0 ? W() : H();
    // The limits themselves are allowed: at width 640 an x may stand on 10 or 630 but not on 9 or
    // 631.
    if (next < 10 || next > extent - 10) {
      v[k] = -v[k];
      // Stopping here leaves a second offending coordinate unturned for this step, so it may pass
      // the margin and turn on the next.
      return true;
    }
  }
  return false;
}

// The model must draw from Replay in the same order as the program's step, since both run through
// one random sequence. The first call picks a colour, and a bounce in that same call would pick
// another.
struct RovingModel {
  bool started = false;
  int c[4] = {}, v[4] = {2, 1, -1, -2};
  void operator()(Replay& r) {
    if (!started) started = true, StartCorners(c), r.PickColor();
    if (Bounce(c, v)) r.PickColor();
    int n[4];
    for (int k = 0; k < 4; ++k) n[k] = c[k] + v[k];
    // The old outline is erased before the new box is painted; the other way round, the erasure
    // would cut into the new box where they overlap. The new outline comes last so that it lies
    // over the fill.
    ModelFrame(c[0], c[1], c[2], c[3], 0);
    ModelFill(n[0], n[1], n[2], n[3], Current());
    ModelFrame(n[0], n[1], n[2], n[3], g_settings.LineColor);
    std::copy(n, n + 4, c);
  }
};

// Models a shape that drifts in phases while its size changes. A phase fixes colour and velocity;
// the size takes a fresh random draw at every step, and the bounce is judged against that new
// size.
struct LedgesModel {
  bool started = false;
  int x = 0, y = 0, vx = 0, vy = 0, s = 0, count = 0, length = 0;
  void operator()(Replay& r) {
    const int w = W(), h = H();
    if (!started) {
      started = true;
      x = Replay::Round(w / 2.0), y = Replay::Round(h / 2.0), s = g_settings.LedgeSize;
      // The colour is picked while the old Background is still set. Clearing Background first
      // could change the pick.
      r.PickColor();
      g_settings.Background = 0;
      ModelFill(0, 0, w, h, 0);
    }
    // With count and length both 0, the first call opens a phase at once, so it picks a second
    // colour. The opening step counts as 0, so a length of 3 covers four steps.
    if (++count > length) {
      count = 0;
      length = Replay::Round(r.R() * 100 + 1);
      r.PickColor();
      vx = r.InRange(-5, 5), vy = r.InRange(-5, 5);
    }
    // A draw of 2 grows the shape by one, 1 keeps it and 0 shrinks it. The clamp also pulls in a
    // large starting size: 40 becomes 30 on the first step.
    s = std::clamp(s + r.Floor299() - 1, 4, 30);
    // At most one edge is handled per step, with x tested before y. The shape is put on the edge
    // and then moved by the turned velocity below, so it ends the step already clear of that edge.
    if (x + vx < s) {
      x = s, vx = -vx;
    } else if (x + vx > w - s) {
      x = w - s, vx = -vx;
    } else if (y + vy < s) {
      y = s, vy = -vy;
    } else if (y + vy > h - s) {
      y = h - s, vy = -vy;
    }
    x += vx, y += vy;
    if (g_settings.LedgeShape == 1) {
      if (g_settings.LedgeFilled) {
        ModelFill(x - s, y - s, x + s, y + s, Current());
      } else {
        ModelFrame(x - s, y - s, x + s, y + s, Current());
      }
      ModelFrame(x - s, y - s, x + s, y + s, g_settings.LineColor);
    } else if (g_settings.LedgeShape == 2) {
      // The circle is drawn first because its colour is the border at which the flood fill stops.
      test::ModelCircle(x, y, s, Current());
      test::ModelFloodFill(x, y, Current());
    } else {
      // Any other shape number gives a single point; the LedgePoints case uses 7.
      ModelFill(x, y, x, y, Current());
    }
  }
};

// Keeps the last 100 sticks in a ring, so that each new stick can erase the one drawn 100 steps
// before. Slot 0 first holds the start position, which is never drawn.
struct SticksModel {
  bool started = false, full = false;
  int c[4] = {}, v[4] = {3, 1, -2, -2}, index = 0;
  int history[100][4] = {};
  void operator()(Replay& r) {
    if (!started) {
      started = true, StartCorners(c);
      std::copy(c, c + 4, history[0]);
      r.PickColor();
    }
    // The result is ignored: unlike the roving box, a stick keeps its colour when it bounces.
    Bounce(c, v);
    index = (index + 1) % 100;
    // This points into the slot that the copy at the end overwrites, so the erasing has to come
    // before that copy.
    const int* old = history[index];
    if (full && g_settings.TaleFade) machine::DrawLine(old[0], old[1], old[2], old[3], 0);
    // Set after the erase test, so step 99 fills the ring and step 100 is the first to erase.
    if (index == 99) full = true;
    for (int k = 0; k < 4; ++k) c[k] += v[k];
    // The colour changes when the ring wraps to slot 0, once in 100 steps, or at any step while a
    // restart is flagged.
    if (index == 0 || g_shared.RestartPattern) r.PickColor();
    machine::DrawLine(c[0], c[1], c[2], c[3], g_settings.Foreground);
    std::copy(c, c + 4, history[index]);
  }
};

enum class Kind { kRoving, kLedges, kSticks };

// One run of a step function against its model. The two flags use -1 for on and 0 for off.
struct BounceCase {
  const char* name;
  Kind kind;
  int steps;
  uint32_t seed;
  int pattern_height;
  int ledge_shape, ledge_size, ledge_filled, tale_fade;
};
// GoogleTest finds this by argument type and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const BounceCase& c, std::ostream* out) {
  *out << c.name;
}

// The TEST_F tests below use this fixture too; they have no parameter, so they must not call
// GetParam.
class BounceTest : public GraphicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, MatchesTheModel) {
  const BounceCase& c = GetParam();
  g_shared.PatternHeight = static_cast<int16_t>(c.pattern_height);
  g_settings.LedgeShape = static_cast<int16_t>(c.ledge_shape);
  g_settings.LedgeSize = static_cast<int16_t>(c.ledge_size);
  g_settings.LedgeFilled = static_cast<int16_t>(c.ledge_filled);
  g_settings.TaleFade = static_cast<int16_t>(c.tale_fade);
  // The models carry state from step to step, so every case starts with fresh ones. std::ref hands
  // over the model itself rather than a copy.
  RovingModel roving;
  LedgesModel ledges;
  SticksModel sticks;
  if (c.kind == Kind::kRoving)
    ExpectModelMatches(RovingBoxesStep, std::ref(roving), c.steps, c.seed);
  if (c.kind == Kind::kLedges) ExpectModelMatches(LedgesStep, std::ref(ledges), c.steps, c.seed);
  if (c.kind == Kind::kSticks) ExpectModelMatches(SticksStep, std::ref(sticks), c.steps, c.seed);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BounceTest,
    ::testing::Values(BounceCase{"Roving", Kind::kRoving, 3000, 0x123456, 480, 1, 5, -1, -1},
                      BounceCase{"RovingBanner", Kind::kRoving, 1500, 0x3C3C3C, 420, 1, 5, -1, -1},
                      BounceCase{"LedgeSquares", Kind::kLedges, 3000, 0x777000, 480, 1, 5, -1, -1},
                      BounceCase{"LedgeOutlines", Kind::kLedges, 1500, 0x0DD0DD, 420, 1, 12, 0, -1},
                      BounceCase{"LedgeDiscs", Kind::kLedges, 3000, 0x424242, 480, 2, 5, -1, -1},
                      BounceCase{"LedgePoints", Kind::kLedges, 2000, 0xF0F0F0, 480, 7, 40, -1, -1},
                      BounceCase{"Sticks", Kind::kSticks, 3000, 0x246801, 480, 1, 5, -1, -1},
                      BounceCase{"SticksNoFade", Kind::kSticks, 800, 0x135790, 420, 1, 5, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BounceTest, RovingBoxesTurnsOnlyTheFirstCoordinateOut) {
  // x1 and y2 both leave the margin: dx1 turns with a new colour, y2 goes on
  // out and turns at the next step.
  g_bounce.roving = RovingBoxesState{true, 10, 100, 300, 470, -2, 1, 1, 2};
  // Replays the expected pick from the same seed before the step runs. PickColor writes the real
  // settings, so Foreground is then set to 7 to show that the step makes the pick itself.
  Replay r{machine::g_random.RandomSeed};
  r.PickColor();
  int color = g_settings.Foreground, line = g_settings.LineColor;
  g_settings.Foreground = 7;
  RovingBoxesStep();
  const RovingBoxesState& s = g_bounce.roving;
  // Equal seeds show that the step drew exactly what one colour pick draws, so y2 caused no second
  // pick.
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
  EXPECT_EQ(g_settings.Foreground, color);
  EXPECT_EQ(s.Dx1, 2);
  EXPECT_EQ(s.Dy2, 2);
  EXPECT_EQ(s.X1, 12);
  EXPECT_EQ(s.Y2, 472);
  EXPECT_EQ(Pixel(12, 101), line);
  EXPECT_EQ(Pixel(13, 102), color);
  EXPECT_EQ(Pixel(301, 472), line);
  // Now 472 + 2 passes 470, so Dy2 turns and y2 returns to 470.
  RovingBoxesStep();
  EXPECT_EQ(s.Dy2, -2);
  EXPECT_EQ(s.Y2, 470);
  EXPECT_EQ(Pixel(12, 101), 0);  // the old outline goes
}

// On 640 by 480 the corners start at 310, 230, 330 and 250; the first step already adds the
// velocities 2, 1, -1 and -2.
TEST_F(BounceTest, RovingBoxesStartAroundTheCentre) {
  RovingBoxesStep();
  const RovingBoxesState& s = g_bounce.roving;
  EXPECT_EQ(s.X1, 312);
  EXPECT_EQ(s.Y1, 231);
  EXPECT_EQ(s.X2, 329);
  EXPECT_EQ(s.Y2, 248);
}

TEST_F(BounceTest, LedgesStillPhaseOnlyBreathes) {
  // The first call does the start-up, so the state set next is not overwritten. A phase length of
  // 1000 keeps a new velocity from being drawn during the test.
  LedgesStep();
  LedgesState& s = g_bounce.ledges;
  s.Vx = 0, s.Vy = 0, s.StepCount = 0, s.PhaseLength = 1000;
  for (int i = 0; i < 50; ++i) {
    int x = s.X, y = s.Y, size = s.S;
    LedgesStep();
    EXPECT_EQ(s.X, x);
    EXPECT_EQ(s.Y, y);
    EXPECT_LE(std::abs(s.S - size), 1);
    EXPECT_GE(s.S, 4);
    EXPECT_LE(s.S, 30);
  }
  s.Vy = 3;
  int x = s.X, y = s.Y;
  LedgesStep();
  EXPECT_EQ(s.X, x);
  EXPECT_NE(s.Y, y);
}

TEST_F(BounceTest, LedgesBounceAgainstThisStepsSize) {
  // At x = 629 with vx 3 and s growing from 10 to 11: 632 passes 640 - 11, so
  // x goes to 629 and then back by the turned velocity.
  g_bounce.ledges = LedgesState{true, 629, 200, 3, 1, 10, 0, 1000};
  // Looks for a seed whose first draw is 2, which makes the size grow in this step.
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) { return r.Floor299() == 2; });
  LedgesStep();
  const LedgesState& s = g_bounce.ledges;
  EXPECT_EQ(s.S, 11);
  EXPECT_EQ(s.Vx, -3);
  EXPECT_EQ(s.X, 626);
  EXPECT_EQ(s.Y, 201);  // one bounce a step: y moves on
  // Clamped at 4 on the low side.
  g_bounce.ledges = LedgesState{true, 100, 100, 0, 0, 4, 0, 1000};
  // A draw of 0 would take the size from 4 to 3.
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) { return r.Floor299() == 0; });
  LedgesStep();
  EXPECT_EQ(s.S, 4);
}

TEST_F(BounceTest, LedgesFirstCallClearsAndSetsBackground) {
  machine::FillRect(0, 0, 639, 479, 5);
  g_settings.Background = 3;
  // The prediction overwrites Foreground, so both settings are put back before the real step
  // starts.
  Replay r{machine::g_random.RandomSeed};
  r.PickColor();  // with Background 3 still in force
  int first = g_settings.Foreground;
  g_settings.Background = 3;
  g_settings.Foreground = 7;
  g_shared.PatternHeight = 420;
  LedgesStep();
  EXPECT_EQ(g_settings.Background, 0);
  EXPECT_NE(first, 3);
  EXPECT_EQ(Pixel(0, 0), 0);
  // The clearing includes its lower edge: with a height of 420, row 420 is cleared and row 421
  // keeps the 5 painted at the start.
  EXPECT_EQ(Pixel(639, 420), 0);
  EXPECT_EQ(Pixel(639, 421), 5);  // below the pattern area
}

TEST_F(BounceTest, LedgeDiscOnItsOwnColourIsNotFilled) {
  g_settings.LedgeShape = 2;
  g_bounce.ledges = LedgesState{true, 300, 200, 0, 0, 10, 0, 1000};
  // A draw of 1 holds the radius at 10, and the long phase keeps the colour at 6.
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) { return r.Floor299() == 1; });
  machine::SetColor(6);
  // The flood starts on a pixel that already has the border colour, so it stops there: the ring
  // appears, but its inside stays 0.
  machine::PixelAt(300, 200) = 6;
  LedgesStep();
  EXPECT_EQ(Pixel(310, 200), 6);
  EXPECT_EQ(Pixel(301, 200), 0);
  machine::PixelAt(300, 200) = 0;
  g_bounce.ledges = LedgesState{true, 300, 200, 0, 0, 10, 0, 1000};
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) { return r.Floor299() == 1; });
  LedgesStep();
  EXPECT_EQ(Pixel(301, 200), 6);
  // With radius 10 the ring crosses column 300 at row 210, so 209 lies inside and 211 outside.
  EXPECT_EQ(Pixel(300, 209), 6);
  EXPECT_EQ(Pixel(300, 211), 0);
}

TEST_F(BounceTest, SticksFillTheirHistoryAtStep99) {
  // Step 98 writes slot 98, one short of the slot that marks the ring as full.
  for (int i = 0; i < 98; ++i) SticksStep();
  EXPECT_FALSE(g_bounce.sticks.Full);
  SticksStep();
  EXPECT_TRUE(g_bounce.sticks.Full);
  // The 100th step paints attribute 0 along the never-drawn start line.
  machine::FillRect(0, 0, 639, 479, 9);
  SticksStep();
  // The two ends of the start stick, which slot 0 has held since the first call.
  EXPECT_EQ(Pixel(310, 230), 0);
  EXPECT_EQ(Pixel(330, 250), 0);
}

TEST_F(BounceTest, SticksEraseAtOnceWhenTaleFadeComesOn) {
  g_settings.TaleFade = 0;
  for (int i = 0; i < 500; ++i) SticksStep();
  const SticksState& s = g_bounce.sticks;
  // The next slot holds the oldest stick. It is copied now because the step will overwrite it.
  int i = (s.Index + 1) % 100;
  int old[4] = {s.StickX1[i], s.StickY1[i], s.StickX2[i], s.StickY2[i]};
  // A plain background leaves just what this one step draws in the picture.
  machine::FillRect(0, 0, 639, 479, 9);
  uint32_t seed = machine::g_random.RandomSeed;
  g_settings.TaleFade = -1;
  SticksStep();
  EXPECT_EQ(machine::g_random.RandomSeed, seed);  // no colour change between the hundreds
  test::Picture actual = test::Pixels();
  // Builds the expected picture in the step's own order, erasing before drawing, which matters
  // where the two sticks cross.
  machine::FillRect(0, 0, 639, 479, 9);
  machine::DrawLine(old[0], old[1], old[2], old[3], 0);
  machine::DrawLine(s.X1, s.Y1, s.X2, s.Y2, g_settings.Foreground);
  EXPECT_EQ(test::PictureDifference(actual, test::Pixels()), "");
  // Confirms that the erased line really shows, so the comparison did not pass without one.
  EXPECT_GT(test::CountColor(0), 0);
}

TEST_F(BounceTest, SticksTakeANewColourAfterARestart) {
  // Step 6 is far from the wrap at 100, so a colour pick there can come from the restart flag
  // alone.
  for (int i = 0; i < 5; ++i) SticksStep();
  Replay r{machine::g_random.RandomSeed};
  r.PickColor();
  g_shared.RestartPattern = -1;
  SticksStep();
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
  g_shared.RestartPattern = 0;
  uint32_t seed = machine::g_random.RandomSeed;
  SticksStep();
  EXPECT_EQ(machine::g_random.RandomSeed, seed);
}

}  // namespace
}  // namespace glw
