// The pattern catalogue: the twenty patterns' numbers and names, the
// dispatcher the run loop calls once per turn, and the pattern picker.
#pragma once

#include <array>

namespace glw {

inline constexpr int kPatternCount = 20;

struct PatternEntry {
  const char* name;
  void (*step)();   // one small increment of the drawing
  void (*reset)();  // its state (and its file's) back to program start
};
// The patterns by number - 1.
extern const std::array<PatternEntry, kPatternCount> kPatterns;

// One step of the selected pattern, then the banner, then the speed delay.
void PatternStep();
// The picker (F8, "Choose Pattern"): may change PatternNumber and GreetingIndex.
void PickPattern();

}  // namespace glw
