// Rain on the Window, Paint Splatter and Boxes against a model written from
// their rules, plus the first phase's draw order, hollow arcs off the left
// edge and phases that survive a change of pattern.
#include "program/display/scatter_patterns.h"

#include <gtest/gtest.h>

#include "graphics_test_support.h"
#include "program/display/patterns.h"

namespace glw {
namespace {

using test::Current;
using test::GraphicsTest;
using test::Pixel;
using test::Replay;

// A Replay started from the program's random seed repeats the draws of a step in the same order,
// which predicts the size, position and colour to look for on the screen. ScatterModel does so
// over long runs for the three shapes; the later tests set g_scatter or the seed by hand to reach
// a single case. The seed must be copied before the step runs, since the step advances it.
enum class Shape { kDisc, kSquare, kOutline };

struct ScatterModel {
  Shape shape;
  int count = 0, length = 0, size = 0;
  void operator()(Replay& r) {
    // Count and length both start at 0, so the first call opens a phase. The opening call draws a
    // shape too: a length of 3 gives four shapes, at counts 0 to 3, before 4 > 3 opens the next
    // phase.
    if (++count > length) {
      count = 0;
      length = Replay::Round(r.R() * 1000 + 1);
      size = r.InRange(1, 6);
      r.PickColor();
    }
    // With size 6 and a width of 640, a draw near 0 gives x = -5 and one near 1 gives 635, whose
    // far edge at 641 is off the screen. Shapes can be clipped on either side.
    int x = Replay::Round(r.R() * g_shared.ScreenWidth - size + 1);
    int y = Replay::Round(r.R() * g_shared.PatternHeight - size + 1);
    if (shape == Shape::kDisc) {
      test::ModelCircle(x, y, size, Current());
      test::ModelFloodFill(x, y, Current());
    } else if (shape == Shape::kSquare) {
      test::ModelFill(x, y, x + size, y + size, Current());
    } else {
      test::ModelFrame(x, y, x + size, y + size, Current());
    }
  }
};

struct ScatterCase {
  const char* name;
  Shape shape;
  int steps;
  uint32_t seed;
  int color_range;
  int pattern_height;
};
void PrintTo(const ScatterCase& c, std::ostream* out) {
  *out << c.name;
}

void (*StepOf(Shape shape))() {
  return shape == Shape::kDisc     ? RainOnTheWindowStep
         : shape == Shape::kSquare ? PaintSplatterStep
                                   : BoxesStep;
}

class ScatterTest : public GraphicsTest, public ::testing::WithParamInterface<ScatterCase> {};

TEST_P(ScatterTest, MatchesTheModel) {
  const ScatterCase& c = GetParam();
  g_settings.ColorRange = static_cast<int16_t>(c.color_range);
  g_shared.PatternHeight = static_cast<int16_t>(c.pattern_height);
  ScatterModel model{c.shape};
  // std::ref keeps count, length and size in this one model, even if the callable is copied.
  ExpectModelMatches(StepOf(c.shape), std::ref(model), c.steps, c.seed);
}

// A phase lasts at most 1002 steps, so the 2500-step cases reach at least a third phase.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScatterTest,
    ::testing::Values(ScatterCase{"Rain", Shape::kDisc, 2500, 0x123456, 15, 480},
                      ScatterCase{"RainBanner", Shape::kDisc, 1200, 0x0F0F0F, 7, 420},
                      ScatterCase{"Splatter", Shape::kSquare, 2500, 0x424242, 15, 480},
                      ScatterCase{"SplatterBanner", Shape::kSquare, 900, 0xC0FFEE, 7, 420},
                      ScatterCase{"Boxes", Shape::kOutline, 2500, 0x000000, 15, 480},
                      ScatterCase{"BoxesDim", Shape::kOutline, 700, 0xBEEF00, 7, 480}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScatterTest, FirstStepTakesThePhaseDrawsBeforeThePosition) {
  Replay r{machine::g_random.RandomSeed};
  int length = Replay::Round(r.R() * 1000 + 1);
  int size = r.InRange(1, 6);
  r.PickColor();
  int color = g_settings.Foreground;
  int x = Replay::Round(r.R() * 640 - size + 1);
  int y = Replay::Round(r.R() * 480 - size + 1);
  // The replay's PickColor has already left its choice here; overwriting it makes the check below
  // depend on the step's own pick.
  g_settings.Foreground = 7;
  PaintSplatterStep();
  EXPECT_EQ(g_scatter.splatter.PhaseLength, length);
  EXPECT_EQ(g_scatter.splatter.Size, size);
  EXPECT_EQ(g_scatter.splatter.StepCount, 0);
  EXPECT_EQ(g_settings.Foreground, color);
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
  // Both corners are inclusive, so size 3 covers 4 x 4 = 16 pixels. The count holds only while the
  // seed puts the square wholly on the screen.
  EXPECT_EQ(test::CountColor(color), (size + 1) * (size + 1)) << x << "," << y;
  EXPECT_EQ(Pixel(x, y), color);
  EXPECT_EQ(Pixel(x + size, y + size), color);
}

TEST_F(ScatterTest, SplatterOfSizeOneIsTwoByTwo) {
  // Count 0 in a phase of 100 keeps the step from opening a new one, so it draws only x and y.
  g_scatter.splatter = ScatterState{0, 100, 1};
  machine::SetColor(5);
  Replay r{machine::g_random.RandomSeed};
  int x = Replay::Round(r.R() * 640), y = Replay::Round(r.R() * 480);
  PaintSplatterStep();
  EXPECT_EQ(test::CountColor(5), 4);
  EXPECT_EQ(Pixel(x, y), 5);
  EXPECT_EQ(Pixel(x + 1, y + 1), 5);
}

TEST_F(ScatterTest, DiscWithCentreOffTheLeftEdgeStaysHollow) {
  // x = round(r x 640 - 5) = -5 needs r below 0.5 / 640.
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) {
    double a = r.R(), b = r.R();
    return a * 640 < 0.5 && b > 0.2 && b < 0.8;
  });
  Replay r{machine::g_random.RandomSeed};
  r.R();
  int y = Replay::Round(r.R() * 480 - 5);
  g_scatter.rain = ScatterState{0, 100, 6};
  machine::SetColor(9);
  RainOnTheWindowStep();
  EXPECT_EQ(Pixel(1, y), 9);  // the rightmost point of the outline
  // The fill starts from the centre at x = -5, off the screen, and so paints nothing.
  EXPECT_EQ(Pixel(0, y), 0);  // inside the disc, not filled
  EXPECT_GT(test::CountColor(9), 4);
  EXPECT_LT(test::CountColor(9), 20);
}

TEST_F(ScatterTest, DiscWhoseCentreLiesOnItsColourIsNotFilled) {
  const uint32_t seed = test::FindSeed([](Replay& r) {
    double a = r.R(), b = r.R();
    return a > 0.2 && a < 0.8 && b > 0.2 && b < 0.8;
  });
  machine::g_random.RandomSeed = seed;
  g_scatter.rain = ScatterState{0, 100, 5};
  machine::SetColor(3);
  Replay r{seed};
  int x = Replay::Round(r.R() * 640 - 4), y = Replay::Round(r.R() * 480 - 4);
  ASSERT_GT(x, 10);
  ASSERT_GT(y, 10);
  // The centre now holds the drawing colour, so the flood fill has nothing to do and the disc
  // stays hollow.
  machine::PixelAt(x, y) = 3;
  RainOnTheWindowStep();
  EXPECT_EQ(Pixel(x + 5, y), 3);
  EXPECT_EQ(Pixel(x + 1, y), 0);
  FreshScreen();
  g_scatter.rain = ScatterState{0, 100, 5};
  machine::SetColor(3);
  machine::g_random.RandomSeed = seed;
  RainOnTheWindowStep();  // without the pixel the disc fills
  EXPECT_EQ(Pixel(x + 1, y), 3);
  EXPECT_EQ(Pixel(x, y), 3);
}

TEST_F(ScatterTest, SwitchingAwayKeepsThePhaseButNotTheColour) {
  for (int i = 0; i < 3; ++i) RainOnTheWindowStep();
  ScatterState kept = g_scatter.rain;
  BoxesStep();  // opens a phase of its own with a new colour
  int boxes_color = g_settings.Foreground;
  // Taken after BoxesStep, which moved the seed on. The checks need a rain phase long enough that
  // its fourth step does not open another.
  Replay r{machine::g_random.RandomSeed};
  int x = Replay::Round(r.R() * 640 - kept.Size + 1);
  int y = Replay::Round(r.R() * 480 - kept.Size + 1);
  FreshScreen();
  machine::SetColor(boxes_color);
  RainOnTheWindowStep();
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);  // two position draws only
  EXPECT_EQ(g_scatter.rain.StepCount, kept.StepCount + 1);
  EXPECT_EQ(Pixel(x + kept.Size, y), boxes_color);
}

}  // namespace
}  // namespace glw
