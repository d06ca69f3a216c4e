// Symmetry: the pattern area split into an n x n grid whose every cell gets
// the same four mirrored squares at each step, and RandomizePalette, which
// gives the background attribute a new colour whenever the grid is renewed.
//
// A step counts through phases (one colour and square size each); after a
// number of phases or a minute the grid is renewed: new background colour,
// the area repainted, a new grid size.
#include "program/display/symmetry.h"

#include "common/numbers.h"
#include "machine/clock.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"

namespace glw {

SymmetryState g_symmetry;

namespace {

double Draw() {
  return static_cast<double>(machine::NextRandom());
}

void RenewGrid(SymmetryState& s) {
  const int width = g_shared.ScreenWidth, height = g_shared.PatternHeight;
  s.Deadline = machine::ClockSeconds() + 60.0f;
  s.CycleCount = 0;
  s.CycleLimit = RoundHalfEven(250.0 / s.N);  // from the grid being replaced
  RandomizePalette(g_settings.Background);
  machine::FillRect(0, 0, width, height, g_settings.Background);
  s.N = RoundHalfEven(Draw() * 9 + 1);
  s.CellW = RoundHalfEven(static_cast<double>(width) / s.N);
  s.CellH = RoundHalfEven(static_cast<double>(height) / s.N);
  // Lines at the far edges fall off the screen and are clipped.
  for (int i = 0; i <= s.N; ++i) machine::DrawLine(0, i * s.CellH, width, i * s.CellH, 0);
  for (int i = 0; i <= s.N; ++i) machine::DrawLine(i * s.CellW, 0, i * s.CellW, height, 0);
}

void StartPhase(SymmetryState& s) {
  s.StepCount = 0;
  s.CycleCount = Wrap16(s.CycleCount + 1);
  // The clock is consulted only at a change of phase.
  if (s.CycleCount > s.CycleLimit || machine::ClockSeconds() > s.Deadline) RenewGrid(s);
  PickDrawColor();
  s.Side = RoundHalfEven(Draw() * (5 - s.N / 2.0) + 1);
  // Scaling before dividing keeps the quotient exact enough that a half
  // stays a half (11/16 on a grid of 5 gives 28.5, which must round to 28).
  s.PhaseLength = RoundHalfEven(Draw() * 200 / s.N + 1);
}

}  // namespace

void RandomizePalette(int attribute) {
  int red = RoundHalfEven(Draw() * 63);
  int green = RoundHalfEven(Draw() * 63);
  int blue = RoundHalfEven(Draw() * 63);
  machine::SetPaletteEntry(attribute, static_cast<uint32_t>(red + 256 * green + 65536 * blue));
}

void SymmetryStep() {
  SymmetryState& s = g_symmetry;
  if (!s.Started) {
    s.Started = true;
    s.N = 10;
    s.CellW = RoundHalfEven(g_shared.ScreenWidth / 10.0);
    s.CellH = RoundHalfEven(g_shared.PatternHeight / 10.0);
    s.Deadline = machine::ClockSeconds() + 60.0f;
  }
  s.StepCount = Wrap16(s.StepCount + 1);
  if (s.StepCount > s.PhaseLength) StartPhase(s);
  s.OffX = RoundHalfEven(Draw() * (s.CellW - s.Side - 2) + 1);
  s.OffY = RoundHalfEven(Draw() * (s.CellH - s.Side - 2) + 1);
  s.OffX2 = Wrap16(s.CellW - s.OffX - s.Side);
  s.OffY2 = Wrap16(s.CellH - s.OffY - s.Side);
  const int side = s.Side;
  const int xs[2] = {s.OffX, s.OffX2};
  const int ys[2] = {s.OffY, s.OffY2};
  for (int i = 0; i < s.N; ++i) {
    for (int j = 0; j < s.N; ++j) {
      const int cx = i * s.CellW, cy = j * s.CellH;
      for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
          const int x = cx + xs[a], y = cy + ys[b];
          machine::FillRect(x, y, x + side, y + side);
        }
      }
    }
  }
}

void ResetSymmetry() {
  g_symmetry = SymmetryState{};
}

}  // namespace glw
