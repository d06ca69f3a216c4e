// The private state of Symmetry: the grid, the current phase and the offsets
// of the squares inside a cell. Exposed for tests.
#pragma once

#include <cstdint>

namespace glw {

struct SymmetryState {
  bool Started = false;
  int16_t N = 0;  // cells along each axis, 1 to 10
  int16_t CellW = 0, CellH = 0;
  float Deadline = 0;  // ClockSeconds() after which the grid is renewed
  int16_t StepCount = 0, PhaseLength = 0;
  int16_t CycleCount = 0, CycleLimit = 0;
  int16_t Side = 0;  // each square spans Side + 1 pixels
  int16_t OffX = 0, OffY = 0, OffX2 = 0, OffY2 = 0;
};
extern SymmetryState g_symmetry;

}  // namespace glw
