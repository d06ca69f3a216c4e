// The program's one random stream: a 24-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace glw::machine {

struct RandomState {
  uint32_t RandomSeed = 0x050000;
};
extern RandomState g_random;

// Replaces bits 8 to 23 of RandomSeed by the exclusive-or of the two most
// significant 16-bit words of x's double representation.
void SeedRandom(double x);
// The next value in [0, 1): the new 24-bit seed divided by 2^24.
float NextRandom();
// low + r x (high - low) rounded halves-to-even; exactly one draw.
int16_t RandomInRange(int16_t low, int16_t high);

}  // namespace glw::machine
