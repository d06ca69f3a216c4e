#include "display/patterns.h"

namespace glw {

// Arrives with the pattern work.
void TreeStep() {}
void ResetTree() {}

}  // namespace glw
