// Lace, Finger Paint, Bubbles and Filigree: a point takes a random walk over
// the pattern area and every position is drawn four times, mirrored about the
// area's vertical and horizontal centre lines. The mirror of column px is
// W - px, so column 0 maps to 640, just off the screen.
#include "program/display/mirror_walk_patterns.h"

#include <cmath>

#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"

namespace glw {

MirrorWalkStates g_mirror_walk;

namespace {

enum class Walk { kLace, kFingerPaint, kBubbles, kFiligree };

double Draw() {
  return static_cast<double>(machine::NextRandom());
}

// +length, 0 or -length. The constant is single precision and a little under
// 3, so the three moves are not quite equally likely.
int16_t RandomMove(int length) {
  double third = std::floor(Draw() * static_cast<double>(2.99f));
  return RoundHalfEven((1 - third) * length);
}

void MirrorWalkStep(MirrorWalkState& s, Walk walk) {
  const int width = g_shared.ScreenWidth, height = g_shared.PatternHeight;
  if (!s.Started) {
    s.Started = true;
    s.X = RoundHalfEven(width / 2.0);
    s.Y = RoundHalfEven(height / 2.0);
  }
  s.StepCount = Wrap16(s.StepCount + 1);
  if (s.StepCount > s.PhaseLength) {
    s.StepCount = 0;
    s.PhaseLength = RoundHalfEven(Draw() * 1000 + 1);
    s.Size = walk == Walk::kFingerPaint ? int16_t{1} : machine::RandomInRange(1, 6);
    PickDrawColor();
  }
  int length = s.Size, x_max = width - s.Size, y_max = height - s.Size;
  if (walk == Walk::kFingerPaint) {
    length = 1;
    x_max = width - 1;
    y_max = height - 1;
  } else if (walk == Walk::kBubbles) {
    length = 2 * s.Size;
  } else if (walk == Walk::kFiligree) {
    x_max = width;
    y_max = height;
  }
  int16_t dx = RandomMove(length);
  int16_t dy = RandomMove(length);
  const int nx = Clamp(s.X + dx, 1, x_max);
  const int ny = Clamp(s.Y + dy, 1, y_max);
  if (walk == Walk::kFiligree) {
    const int x = s.X, y = s.Y;
    machine::DrawLine(x, y, nx, ny);
    machine::DrawLine(width - x, y, width - nx, ny);
    machine::DrawLine(width - x, height - y, width - nx, height - ny);
    machine::DrawLine(x, height - y, nx, height - ny);
    // The walker jumps to its vertical mirror; the chains stay connected
    // because every end point is drawn in all four positions.
    s.X = static_cast<int16_t>(nx);
    s.Y = Wrap16(height - ny);
    return;
  }
  const int px[4] = {nx, width - nx, width - nx, nx};
  const int py[4] = {ny, ny, height - ny, height - ny};
  for (int k = 0; k < 4; ++k) {
    if (walk == Walk::kFingerPaint) {
      machine::FillRect(px[k], py[k], px[k] + 1, py[k] + 1);
    } else {
      machine::DrawCircle(px[k], py[k], s.Size);
    }
  }
  s.X = static_cast<int16_t>(nx);
  s.Y = static_cast<int16_t>(ny);
}

}  // namespace

void LaceStep() {
  MirrorWalkStep(g_mirror_walk.lace, Walk::kLace);
}

void FingerPaintStep() {
  MirrorWalkStep(g_mirror_walk.finger_paint, Walk::kFingerPaint);
}

void BubblesStep() {
  MirrorWalkStep(g_mirror_walk.bubbles, Walk::kBubbles);
}

void FiligreeStep() {
  MirrorWalkStep(g_mirror_walk.filigree, Walk::kFiligree);
}

void ResetMirrorWalkPatterns() {
  g_mirror_walk = MirrorWalkStates{};
}

}  // namespace glw
