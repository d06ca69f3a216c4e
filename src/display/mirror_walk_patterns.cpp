#include "display/patterns.h"

namespace glw {

// Arrives with the pattern work.
void LaceStep() {}
void FingerPaintStep() {}
void BubblesStep() {}
void FiligreeStep() {}
void ResetMirrorWalkPatterns() {}

}  // namespace glw
