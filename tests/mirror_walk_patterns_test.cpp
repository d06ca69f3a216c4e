// Lace, Finger Paint, Bubbles and Filigree against a model written from
// their rules, plus Finger Paint's single phase draw, edge bounds, the
// still step and Filigree's mirrored walker.
#include "program/display/mirror_walk_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics_test_support.h"
#include "program/display/patterns.h"

namespace glw {
namespace {

using test::Current;
using test::GraphicsTest;
using test::Pixel;
using test::Replay;

enum class Kind { kLace, kFinger, kBubbles, kFiligree };

// The walker is kept between calls, so one model object has to live through a whole run. Its draws
// must match the tested step in order and number: length, size and colour when a phase opens, then
// the x and the y move. One draw too many or too few would shift everything after it.
struct WalkModel {
  Kind kind;
  bool started = false;
  int x = 0, y = 0, count = 0, length = 0, size = 0;
  void operator()(Replay& r) {
    const int w = g_shared.ScreenWidth, h = g_shared.PatternHeight;
    // The commas keep all three assignments under the if. On 640 by 480 the walk starts at 320,
    // 240.
    if (!started) started = true, x = Replay::Round(w / 2.0), y = Replay::Round(h / 2.0);
    // Count and length both start at 0, so the first step opens a phase. That step leaves count at
    // 0, so a phase of length L lasts L + 1 steps.
    if (++count > length) {
      count = 0;
      length = Replay::Round(r.R() * 1000 + 1);
      // Finger Paint must skip the size draw, not draw and ignore it, or the random sequence would
      // run one ahead.
      size = kind == Kind::kFinger ? 1 : r.InRange(1, 6);
      r.PickColor();
    }
    // Bubbles moves by a whole diameter, so a sideways move sets the new circle against the old
    // one: size 6 moves 12.
    int unit = kind == Kind::kBubbles ? 2 * size : size;
    int dx = (1 - r.Floor299()) * unit;
    int dy = (1 - r.Floor299()) * unit;
    // The right and bottom limits leave room for the shape: its radius for a circle, one pixel for
    // the 2 by 2 block, nothing for a line end. The left and top limit is 1 for every kind, so
    // circles there are cut.
    int bound = kind == Kind::kFiligree ? 0 : kind == Kind::kFinger ? 1 : size;
    int nx = std::clamp(x + dx, 1, w - bound), ny = std::clamp(y + dy, 1, h - bound);
    if (kind == Kind::kFiligree) {
      machine::DrawLine(x, y, nx, ny);
      machine::DrawLine(w - x, y, w - nx, ny);
      machine::DrawLine(w - x, h - y, w - nx, h - ny);
      machine::DrawLine(x, h - y, nx, h - ny);
      // The walker goes on from the end of the fourth, mirrored line: at height 480, ny = 50
      // continues from 430.
      x = nx, y = h - ny;
      return;
    }
    const int px[] = {nx, w - nx, w - nx, nx}, py[] = {ny, ny, h - ny, h - ny};
    for (int k = 0; k < 4; ++k) {
      if (kind == Kind::kFinger) {
        test::ModelFill(px[k], py[k], px[k] + 1, py[k] + 1, Current());
      } else {
        test::ModelCircle(px[k], py[k], size, Current());
      }
    }
    x = nx, y = ny;
  }
};

void (*StepOf(Kind kind))() {
  switch (kind) {
    case Kind::kLace:
      return LaceStep;
    case Kind::kFinger:
      return FingerPaintStep;
    case Kind::kBubbles:
      return BubblesStep;
    default:
      return FiligreeStep;
  }
}

struct WalkCase {
  const char* name;
  Kind kind;
  int steps;
  uint32_t seed;
  int pattern_height;
};
// GoogleTest finds this by name and prints the case's name in its messages instead of raw bytes.
void PrintTo(const WalkCase& c, std::ostream* out) {
  *out << c.name;
}

// The TEST_F tests share this class with the TEST_P one but have no parameter, so they must not
// call GetParam.
class MirrorWalkTest : public GraphicsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MirrorWalkTest, MatchesTheModel) {
  const WalkCase& c = GetParam();
  // This has to be set before the run because the picture is mirrored about it: y = 50 goes to 430
  // at height 480, but to 370 at 420.
  g_shared.PatternHeight = static_cast<int16_t>(c.pattern_height);
  WalkModel model{c.kind};
  // std::ref passes this very model, so its walker state is kept even if the callable is copied.
  ExpectModelMatches(StepOf(c.kind), std::ref(model), c.steps, c.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorWalkTest,
    ::testing::Values(WalkCase{"Lace", Kind::kLace, 3000, 0x123456, 480},
                      WalkCase{"LaceBanner", Kind::kLace, 1500, 0x998877, 420},
                      WalkCase{"FingerPaint", Kind::kFinger, 5000, 0x111111, 480},
                      WalkCase{"Bubbles", Kind::kBubbles, 3000, 0xABCDEF, 480},
                      WalkCase{"BubblesBanner", Kind::kBubbles, 2000, 0x0000FF, 420},
                      WalkCase{"Filigree", Kind::kFiligree, 4000, 0x5EED00, 480},
                      WalkCase{"FiligreeBanner", Kind::kFiligree, 2000, 0x00D00D, 420}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MirrorWalkTest, FingerPaintTakesOnePhaseDraw) {
  // The replay copies the seed before the step changes it and runs ahead to predict the step's
  // results.
  Replay r{machine::g_random.RandomSeed};
  int length = Replay::Round(r.R() * 1000 + 1);
  r.PickColor();
  int color = g_settings.Foreground;
  int dx = 1 - r.Floor299(), dy = 1 - r.Floor299();
  // The replay's colour pick has already changed this setting. Putting it back to 7 makes the
  // later colour check depend on the step's own pick.
  g_settings.Foreground = 7;
  FingerPaintStep();
  const MirrorWalkState& s = g_mirror_walk.finger_paint;
  EXPECT_EQ(s.PhaseLength, length);
  EXPECT_EQ(s.Size, 1);
  EXPECT_EQ(g_settings.Foreground, color);
  // Equal seeds show that the step drew as many numbers as the replay, with none for a size.
  EXPECT_EQ(machine::g_random.RandomSeed, r.seed);
  EXPECT_EQ(s.X, 320 + dx);
  EXPECT_EQ(s.Y, 240 + dy);
  EXPECT_EQ(Pixel(s.X, s.Y), color);
  EXPECT_EQ(Pixel(640 - s.X, s.Y + 1), color);
  EXPECT_EQ(Pixel(s.X + 1, 480 - s.Y), color);
  EXPECT_EQ(Pixel(640 - s.X + 1, 480 - s.Y + 1), color);
}

// A seed whose next two walk draws give these moves (-1, 0 or +1 units).
uint32_t SeedForMoves(int mx, int my) {
  // The && runs left to right, so x is drawn before y, as in a step. The seed suits a step that
  // opens no phase, since phase draws would come first.
  return test::FindSeed(
      [=](Replay& r) { return 1 - r.Floor299() == mx && 1 - r.Floor299() == my; });
}

TEST_F(MirrorWalkTest, BubblesAtTheLeftEdgeAreCutOnBothSides) {
  // Count 0 of 100 keeps a new phase from opening, so the seed's first draws are the moves, the
  // size stays 6 and the colour has to be set by hand.
  g_mirror_walk.bubbles = MirrorWalkState{true, 1, 240, 0, 100, 6};
  machine::g_random.RandomSeed = SeedForMoves(-1, 0);  // 12 to the left stops at 1
  machine::SetColor(10);
  BubblesStep();
  EXPECT_EQ(g_mirror_walk.bubbles.X, 1);
  // Radius 6 around column 1 reaches column 7; the mirrored centre, 639, reaches back to 633.
  EXPECT_EQ(Pixel(7, 240), 10);
  EXPECT_EQ(Pixel(633, 240), 10);
  EXPECT_EQ(Pixel(7, 480 - 240), 10);
  EXPECT_EQ(Pixel(1, 240), 0);  // centres are not drawn
  // Far from the edges every move is 0 or 12 pixels on each axis.
  g_mirror_walk.bubbles = MirrorWalkState{true, 320, 240, 0, 1000, 6};
  // Twenty moves of at most 12 shift X by no more than 240, so it stays between 80 and 560, clear
  // of the limits that would shorten a move.
  for (int i = 0; i < 20; ++i) {
    int x = g_mirror_walk.bubbles.X, y = g_mirror_walk.bubbles.Y;
    BubblesStep();
    EXPECT_EQ(std::abs(g_mirror_walk.bubbles.X - x) % 12, 0);
    EXPECT_LE(std::abs(g_mirror_walk.bubbles.Y - y), 12);
    EXPECT_EQ(std::abs(g_mirror_walk.bubbles.Y - y) % 12, 0);
  }
}

TEST_F(MirrorWalkTest, FiligreeStillStepDrawsFourPixelsAndMirrorsTheWalker) {
  g_mirror_walk.filigree = MirrorWalkState{true, 100, 50, 0, 100, 3};
  machine::g_random.RandomSeed = SeedForMoves(0, 0);
  machine::SetColor(12);
  FiligreeStep();
  // Without a move each of the four lines shrinks to one pixel, and Y = 50 becomes 480 - 50 = 430.
  EXPECT_EQ(test::CountColor(12), 4);
  EXPECT_EQ(Pixel(100, 50), 12);
  EXPECT_EQ(Pixel(540, 50), 12);
  EXPECT_EQ(Pixel(540, 430), 12);
  EXPECT_EQ(Pixel(100, 430), 12);
  EXPECT_EQ(g_mirror_walk.filigree.X, 100);
  EXPECT_EQ(g_mirror_walk.filigree.Y, 430);
}

TEST_F(MirrorWalkTest, FiligreeWalkerAtTheTopContinuesFromTheBottom) {
  g_mirror_walk.filigree = MirrorWalkState{true, 200, 1, 0, 100, 3};
  machine::g_random.RandomSeed = SeedForMoves(0, 0);
  machine::SetColor(12);
  FiligreeStep();
  EXPECT_EQ(g_mirror_walk.filigree.Y, 479);
  // The first step used up its draws, so the next moves need a new seed; count is still far below
  // 100.
  machine::g_random.RandomSeed = SeedForMoves(1, 1);
  FiligreeStep();  // bounded by H itself: 479 + 3 stops at 480
  EXPECT_EQ(g_mirror_walk.filigree.X, 203);
  EXPECT_EQ(g_mirror_walk.filigree.Y, 0);  // 480 mirrored
  EXPECT_EQ(Pixel(203, 0), 12);            // the mirror of the segment's end
  EXPECT_EQ(Pixel(200, 1), 12);
}

TEST_F(MirrorWalkTest, LaceBoundsUseTheNewSizeAtOnce) {
  // Count 5 of 5 makes this step open a phase. X = 639 fits the old size 1, with its limit of 640
  // - 1, but not size 6, whose limit is 634.
  g_mirror_walk.lace = MirrorWalkState{true, 639, 240, 5, 5, 1};
  machine::g_random.RandomSeed = test::FindSeed([](Replay& r) {
    r.R();
    return r.R() >= 0.9;  // size 6
  });
  Replay r{machine::g_random.RandomSeed};
  // Passing over the length, size and colour draws leaves the x move as the next one.
  r.R(), r.R();
  r.PickColor();
  int dx = (1 - r.Floor299()) * 6;
  LaceStep();
  EXPECT_EQ(g_mirror_walk.lace.Size, 6);
  // 639 + dx is 633, 639 or 645, so the limit of 634 decides the last two.
  EXPECT_EQ(g_mirror_walk.lace.X, std::min(639 + dx, 634));
}

}  // namespace
}  // namespace glw
