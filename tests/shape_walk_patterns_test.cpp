// Meteor Squared, The Third Shape and The Timed Tunnel against a model
// written from their rules, plus the clamps, the rings' first erases and the
// tunnel's turns at the edges.
#include "program/display/shape_walk_patterns.h"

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

int W() {
  return g_shared.ScreenWidth;
}
int H() {
  return g_shared.PatternHeight;
}

// Each box runs from the current point to the next one, so it shares a corner with the box before
// it. The draws must come in the order dx, dy, colour, or the model and the step part ways on the
// same seed.
struct MeteorModel {
  bool started = false;
  int x = 0, y = 0;
  void operator()(Replay& r) {
    if (!started) started = true, x = Replay::Round(W() / 2.0), y = Replay::Round(H() / 2.0);
    int dx = Replay::Round(r.R() * 100 - 50);
    int dy = Replay::Round(r.R() * 100 - 50);
    // The upper bounds are W() and H() themselves, one past the last column and row of an area
    // that size, so a box's far side can lie outside it.
    int nx = std::clamp(x + dx, 4, W()), ny = std::clamp(y + dy, 4, H());
    r.PickColor();
    ModelFill(x, y, nx, ny, g_settings.Foreground);
    ModelFrame(x, y, nx, ny, g_settings.LineColor);
    x = nx, y = ny;
  }
};

// The index moves on before it is used, so step 1 fills slot 1 and slot 0 is first filled at step
// 500. With Tale Fade on throughout, step 500 only sets wrapped; step 501 writes slot 1 and erases
// slot 2, drawn at step 2. From then on an outline goes 499 steps after it was drawn.
struct ThirdShapeModel {
  bool started = false, wrapped = false;
  int x = 0, y = 0, index = 0;
  int ring[500][4] = {};
  void operator()(Replay& r) {
    // The start does not depend on PatternHeight: it is (320, 240) at a height of 420 too.
    if (!started) started = true, x = 320, y = 240;
    index = (index + 1) % 500;
    int dx = Replay::Round(r.R() * 100 - 50);
    int dy = Replay::Round(r.R() * 100 - 50);
    int nx = std::clamp(x + dx, 4, W() - 4), ny = std::clamp(y + dy, 4, H() - 4);
    g_settings.Foreground = static_cast<int16_t>(r.R() * g_settings.ColorRange);  // floor
    ModelFrame(x, y, nx, ny, g_settings.Foreground);
    ring[index][0] = x, ring[index][1] = y, ring[index][2] = nx, ring[index][3] = ny;
    x = nx, y = ny;
    // With Tale Fade off the outline is still recorded, but wrapped cannot change, so passing
    // index 0 leaves no trace.
    if (!g_settings.TaleFade) return;
    if (wrapped) {
      int* old = ring[(index + 1) % 500];
      ModelFrame(old[0], old[1], old[2], old[3], g_settings.Background);
    } else if (index == 0) {
      wrapped = true;
    }
  }
};

// Here the index moves on after the store, so step 1 fills slot 0. After step n the slot looked at
// is (n + 1) % 500: step 498 finds slot 499 still empty, and step 499 erases slot 0. A square
// therefore stays for 498 steps.
struct TunnelModel {
  bool started = false;
  int x = 0, y = 0, dx = 0, dy = 0, index = 0;
  int tx[500] = {}, ty[500] = {};
  // A zero is thrown away but has used up a draw, so the model must loop just as the step does to
  // keep the two generators level.
  static int NonZero(Replay& r, int span) {
    int v = 0;
    while (v == 0) v = r.InRange(-span, span);
    return v;
  }
  void operator()(Replay& r) {
    if (!started) {
      started = true;
      x = Replay::Round(W() / 2.0 + 1), y = Replay::Round(H() / 2.0 + 3);
      dx = NonZero(r, 2), dy = NonZero(r, 2);
    }
    x = std::clamp(x + dx, 1, W() - 20);
    // From x 619 with dx 3 the sum 622 is clamped to 620, which puts the right side at 640, and a
    // new dx is drawn. It may point outwards again. This draw comes before any for dy and before
    // the colour.
    if (x == 1 || x == W() - 20) dx = NonZero(r, 3);
    y = std::clamp(y + dy, 1, H() - 20);
    if (y == 1 || y == H() - 20) dy = NonZero(r, 3);
    g_settings.Foreground = static_cast<int16_t>(r.R() * g_settings.ColorRange);
    ModelFill(x + 1, y + 1, x + 19, y + 19, 0);
    ModelFrame(x, y, x + 20, y + 20, g_settings.Foreground);
    tx[index] = x, ty[index] = y;
    index = (index + 1) % 500;
    int j = (index + 1) % 500;
    // Zero marks a slot not yet filled. The clamps keep x and y at 1 or more, so a stored square
    // cannot be taken for an empty slot.
    if (g_settings.TaleFade && tx[j] && ty[j]) {
      ModelFill(tx[j], ty[j], tx[j] + 20, ty[j] + 20, g_settings.Background);
    }
  }
};

struct ModelCase {
  const char* name;
  int pattern;  // 7, 8 or 9
  int steps;
  uint32_t seed;
  int color_range;
  int tale_fade;
  int pattern_height;
  int background;
};

// GoogleTest finds this overload by the argument's namespace and shows the case's name instead of
// its raw bytes.
void PrintTo(const ModelCase& c, std::ostream* out) {
  *out << c.name;
}

// The TEST_F tests below share this fixture but have no parameter, so they must not call
// GetParam().
class ShapeWalkModelTest : public GraphicsTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ShapeWalkModelTest, MatchesTheModel) {
  const ModelCase& c = GetParam();
  g_settings.ColorRange = static_cast<int16_t>(c.color_range);
  g_settings.TaleFade = static_cast<int16_t>(c.tale_fade);
  g_settings.Background = static_cast<int16_t>(c.background);
  g_shared.PatternHeight = static_cast<int16_t>(c.pattern_height);
  MeteorModel meteor;
  ThirdShapeModel third;
  TunnelModel tunnel;
  // std::ref lets the callable be copied while every step still works on the one model and its
  // ring.
  if (c.pattern == 7) ExpectModelMatches(MeteorSquaredStep, std::ref(meteor), c.steps, c.seed);
  if (c.pattern == 8) ExpectModelMatches(ThirdShapeStep, std::ref(third), c.steps, c.seed);
  if (c.pattern == 9) ExpectModelMatches(TimedTunnelStep, std::ref(tunnel), c.steps, c.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeWalkModelTest,
    ::testing::Values(ModelCase{"Meteor", 7, 400, 0x123456, 15, -1, 480, 0},
                      ModelCase{"MeteorBanner", 7, 300, 0xABCDEF, 7, -1, 420, 0},
                      ModelCase{"ThirdShapeFading", 8, 1200, 0x000001, 15, -1, 480, 0},
                      ModelCase{"ThirdShapeNoFade", 8, 700, 0x777777, 7, 0, 420, 0},
                      ModelCase{"ThirdShapeBackground", 8, 900, 0x31337, 7, -1, 480, 12},
                      ModelCase{"Tunnel", 9, 3000, 0x5A5A5A, 15, -1, 480, 0},
                      ModelCase{"TunnelBanner", 9, 1500, 0x222222, 7, -1, 420, 9},
                      ModelCase{"TunnelNoFade", 9, 800, 0xFFFFFF, 15, 0, 480, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeWalkModelTest, MeteorStopsAtFourAndAtTheFarLine) {
  // From (638, 6): a draw of 0.999 moves right by 50, which stops at 640, so
  // the far edge is clipped and column 639 shows the fill, not the outline; a
  // draw of 0 moves up by 50, which stops at 4.
  g_shared.PatternHeight = 420;
  g_shape_walk.meteor = MeteorSquaredState{true, 638, 6};
  // A draw of 0.995 or more gives at least 49.5, rounded to 50; one below 0.005 rounds to -50. The
  // second draw is made only if the first fits, which keeps the order dx, then dy.
  machine::g_random.RandomSeed =
      test::FindSeed([](Replay& r) { return r.R() >= 0.995 && r.R() < 0.005; });
  MeteorSquaredStep();
  EXPECT_EQ(g_shape_walk.meteor.X, 640);
  EXPECT_EQ(g_shape_walk.meteor.Y, 4);
  EXPECT_EQ(Pixel(639, 5), g_settings.Foreground);
  EXPECT_EQ(Pixel(639, 4), g_settings.LineColor);
  EXPECT_EQ(Pixel(638, 5), g_settings.LineColor);
  EXPECT_EQ(Pixel(639, 3), 0);
  // Near the bottom of the banner-reduced area the clamp is PatternHeight.
  g_shape_walk.meteor = MeteorSquaredState{true, 100, 418};
  // The first draw only has to keep X from moving right, so it ends between 50 and 100 and its
  // pixel can be read. The second takes Y from 418 to 468, clamped to 420.
  machine::g_random.RandomSeed =
      test::FindSeed([](Replay& r) { return r.R() < 0.5 && r.R() >= 0.995; });
  MeteorSquaredStep();
  EXPECT_EQ(g_shape_walk.meteor.Y, 420);
  EXPECT_EQ(Pixel(g_shape_walk.meteor.X, 420), g_settings.LineColor);
}

TEST_F(ShapeWalkModelTest, MeteorStandingStillDrawsOneOutlinePixel) {
  g_shape_walk.meteor = MeteorSquaredState{true, 200, 100};
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) {
    double a = r.R(), b = r.R();
    // Within 0.005 of 0.5 the move is less than half a pixel either way and rounds to 0, so both
    // corners are (200, 100).
    return std::abs(a - 0.5) < 0.005 && std::abs(b - 0.5) < 0.005;
  });
  MeteorSquaredStep();
  EXPECT_EQ(Pixel(200, 100), g_settings.LineColor);
  EXPECT_EQ(test::CountColor(0), 640 * 480 - 1);
}

TEST_F(ShapeWalkModelTest, ThirdShapeWrapsOnlyWithTaleFadeAndErasesFromTheNextStep) {
  g_settings.ColorRange = 7;  // outlines in 0 to 6
  g_settings.Background = 12;
  g_settings.TaleFade = 0;
  for (int i = 0; i < 537; ++i) ThirdShapeStep();
  const ThirdShapeState& s = g_shape_walk.third;
  EXPECT_EQ(s.Index, 37);
  EXPECT_FALSE(s.Wrapped);  // index 0 passed at step 500 with Tale Fade off
  g_settings.TaleFade = -1;
  // Steps 538 to 999 run with Tale Fade on but Wrapped still false, so they erase nothing; step
  // 1000 brings the index back to 0.
  for (int i = 537; i < 1000; ++i) ThirdShapeStep();
  EXPECT_EQ(s.Index, 0);
  EXPECT_TRUE(s.Wrapped);
  EXPECT_EQ(test::CountColor(12), 0);  // the wrapping step erased nothing
  int x1 = s.ShapeX1[2], y1 = s.ShapeY1[2], x2 = s.ShapeX2[2], y2 = s.ShapeY2[2];
  ThirdShapeStep();  // erases slot 2, drawn at step 502
  test::Picture after = test::Pixels();
  FreshScreen();
  // The erase is the last drawing of a step, so nothing covers it. The same outline alone on a
  // fresh screen must give the same count of colour 12, which the outlines themselves cannot have.
  ModelFrame(x1, y1, x2, y2, 12);
  EXPECT_EQ(test::CountColor(12),
            [&] { return static_cast<int>(std::count(after.begin(), after.end(), 12)); }());
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
    ASSERT_EQ(after[y1 * 640 + x], 12);
    ASSERT_EQ(after[y2 * 640 + x], 12);
  }
}

TEST_F(ShapeWalkModelTest, TunnelStartsErasingAtStep499) {
  g_settings.Background = 12;
  g_settings.ColorRange = 7;
  for (int i = 0; i < 498; ++i) TimedTunnelStep();
  EXPECT_EQ(test::CountColor(12), 0);
  // Slot 0 holds the square of step 1, the first to be erased. The erase covers both end lines,
  // hence 21 by 21 pixels.
  int x = g_shape_walk.tunnel.TunnelX[0], y = g_shape_walk.tunnel.TunnelY[0];
  TimedTunnelStep();
  EXPECT_EQ(test::CountColor(12), 21 * 21);
  EXPECT_EQ(Pixel(x, y), 12);
  EXPECT_EQ(Pixel(x + 20, y + 20), 12);
}

TEST_F(ShapeWalkModelTest, TunnelTurnsAtTheLeftEdge) {
  // Clamped to 1 from 2 with dx -3: a new non-zero dx from -3..3 is drawn
  // before the y move; a negative one clamps to 1 again at the next step.
  machine::g_random.RandomSeed =
      test::FindSeed([](Replay& r) { return r.InRange(-3, 3) == 0 && r.InRange(-3, 3) == -2; });
  TimedTunnelState& s = g_shape_walk.tunnel;
  // Started is set by hand so that the step keeps the position and speeds given here instead of
  // starting from the middle.
  s.Started = true;
  s.Side = 20;
  s.X = 2, s.Y = 200, s.Dx = -3, s.Dy = 1;
  // The replay goes through the same draws ahead of the step: 0, which is rejected, then -2, then
  // the colour. Y moves to 201, away from the edges, so it adds no draw and the seeds must end
  // equal.
  Replay replay{machine::g_random.RandomSeed};
  replay.InRange(-3, 3), replay.InRange(-3, 3);
  int color = static_cast<int>(replay.R() * g_settings.ColorRange);
  TimedTunnelStep();
  EXPECT_EQ(s.X, 1);
  EXPECT_EQ(s.Dx, -2);
  EXPECT_EQ(s.Y, 201);
  EXPECT_EQ(g_settings.Foreground, color);
  EXPECT_EQ(machine::g_random.RandomSeed, replay.seed);
  EXPECT_EQ(Pixel(1, 201), color);
  EXPECT_EQ(Pixel(21, 221), color);
  EXPECT_EQ(Pixel(2, 202), 0);  // the inside is cleared to 0
  TimedTunnelStep();
  EXPECT_EQ(s.X, 1);
  EXPECT_NE(s.Dx, 0);
}

TEST_F(ShapeWalkModelTest, StateSurvivesPatternChangesAndReadsSizesAfresh) {
  MeteorSquaredStep();
  ThirdShapeStep();
  // These are copies, so the comparison below would show a change made by the other pattern's step
  // or the restart flag.
  MeteorSquaredState meteor = g_shape_walk.meteor;
  ThirdShapeState third = g_shape_walk.third;
  machine::ClearScreen();
  g_shared.RestartPattern = -1;
  TimedTunnelStep();
  EXPECT_EQ(g_shape_walk.meteor.X, meteor.X);
  EXPECT_EQ(g_shape_walk.third.Index, third.Index);
  ResetShapeWalkPatterns();
  EXPECT_FALSE(g_shape_walk.meteor.Started);
  EXPECT_FALSE(g_shape_walk.tunnel.Started);
}

}  // namespace
}  // namespace glw
