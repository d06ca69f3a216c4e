#include "display/patterns.h"

namespace glw {

// Arrives with the pattern work.
void RainOnTheWindowStep() {}
void PaintSplatterStep() {}
void BoxesStep() {}
void ResetScatterPatterns() {}

}  // namespace glw
