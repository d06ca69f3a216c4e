// The run loop: one key poll and one pattern step per turn, the short-cut
// keys, and a wipe every three minutes.
#pragma once

namespace glw {

inline constexpr float kWipeIntervalSeconds = 180;

struct RunLoopState {
  float NextWipe = 0;
};
extern RunLoopState g_run_loop;

void RunScreenSaver();
// One turn: poll a key and act on a short-cut, wipe when due, one pattern step.
void RunLoopTurn();

}  // namespace glw
