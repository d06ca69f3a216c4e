// Rain on the Window, Paint Splatter and Boxes: one small shape per step at a
// random place, in the size and colour of the current phase. Nothing is
// erased; the run loop's periodic clearing starts the picture afresh.
#include "program/display/scatter_patterns.h"

#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"

namespace glw {

ScatterStates g_scatter;

namespace {

double Draw() {
  return static_cast<double>(machine::NextRandom());
}

struct Spot {
  int16_t X, Y, Size;
};

// Counts the step, opens a new phase when the old one is over, and picks the
// top-left corner of the next shape; shapes may stick out over the left and
// top edges.
Spot NextSpot(ScatterState& s) {
  s.StepCount = Wrap16(s.StepCount + 1);
  if (s.StepCount > s.PhaseLength) {
    s.StepCount = 0;
    s.PhaseLength = RoundHalfEven(Draw() * 1000 + 1);
    s.Size = machine::RandomInRange(1, 6);
    PickDrawColor();
  }
  int16_t x = RoundHalfEven(Draw() * g_shared.ScreenWidth - s.Size + 1);
  int16_t y = RoundHalfEven(Draw() * g_shared.PatternHeight - s.Size + 1);
  return Spot{x, y, s.Size};
}

}  // namespace

void RainOnTheWindowStep() {
  Spot p = NextSpot(g_scatter.rain);
  // A centre off the screen leaves the arc hollow: the fill ignores such a seed.
  machine::DrawCircle(p.X, p.Y, p.Size);
  machine::FloodFill(p.X, p.Y);
}

void PaintSplatterStep() {
  Spot p = NextSpot(g_scatter.splatter);
  machine::FillRect(p.X, p.Y, p.X + p.Size, p.Y + p.Size);
}

void BoxesStep() {
  Spot p = NextSpot(g_scatter.boxes);
  machine::DrawRect(p.X, p.Y, p.X + p.Size, p.Y + p.Size);
}

void ResetScatterPatterns() {
  g_scatter = ScatterStates{};
}

}  // namespace glw
