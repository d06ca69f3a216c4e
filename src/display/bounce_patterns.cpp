#include "display/patterns.h"

namespace glw {

// Arrives with the pattern work.
void RovingBoxesStep() {}
void LedgesStep() {}
void SticksStep() {}
void ResetBouncePatterns() {}

}  // namespace glw
