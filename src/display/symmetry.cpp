#include "display/patterns.h"

namespace glw {

// Arrives with the pattern work.
void SymmetryStep() {}
void RandomizePalette(int /*attribute*/) {}
void ResetSymmetry() {}

}  // namespace glw
