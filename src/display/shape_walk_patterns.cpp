#include "display/patterns.h"

namespace glw {

// Arrives with the pattern work.
void MeteorSquaredStep() {}
void ThirdShapeStep() {}
void TimedTunnelStep() {}
void ResetShapeWalkPatterns() {}

}  // namespace glw
