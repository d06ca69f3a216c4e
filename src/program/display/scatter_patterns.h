// The private state of Rain on the Window, Paint Splatter and Boxes: each
// keeps one size and colour for a phase of random length. Exposed for tests.
#pragma once

#include <cstdint>

namespace glw {

struct ScatterState {
  int16_t StepCount = 0;
  int16_t PhaseLength = 0;  // the phase ends when StepCount exceeds it
  int16_t Size = 0;         // 1 to 6 once running
};

struct ScatterStates {
  ScatterState rain;
  ScatterState splatter;
  ScatterState boxes;
};
extern ScatterStates g_scatter;

}  // namespace glw
