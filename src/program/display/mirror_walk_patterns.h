// The private state of Lace, Finger Paint, Bubbles and Filigree: a walker
// and the current phase. Exposed for tests.
#pragma once

#include <cstdint>

namespace glw {

struct MirrorWalkState {
  bool Started = false;
  int16_t X = 0, Y = 0;
  int16_t StepCount = 0, PhaseLength = 0;
  int16_t Size = 0;  // size and step unit of the current phase
};

struct MirrorWalkStates {
  MirrorWalkState lace;
  MirrorWalkState finger_paint;
  MirrorWalkState bubbles;
  MirrorWalkState filigree;
};
extern MirrorWalkStates g_mirror_walk;

}  // namespace glw
