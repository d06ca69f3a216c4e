/*
 * Steps one shared 24-bit seed, so the order of draws decides every later value.
 */
#include "machine/random.h"

#include "common/bits.h"
#include "common/numbers.h"

namespace glw::machine {

RandomState g_random;

void SeedRandom(double x) {
  uint64_t bits = BitCast<uint64_t>(x);
  uint32_t word3 = static_cast<uint32_t>(bits >> 48) & 0xFFFF;
  uint32_t word2 = static_cast<uint32_t>(bits >> 32) & 0xFFFF;
  // The old low byte stays, so the same x can start different streams.
  g_random.RandomSeed = (g_random.RandomSeed & 0xFF) | ((word3 ^ word2) << 8);
}

float NextRandom() {
  // The 32-bit product may wrap, which leaves the low 24 bits exact.
  g_random.RandomSeed = (g_random.RandomSeed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<float>(g_random.RandomSeed) / 16777216.0f;
}

int16_t RandomInRange(int16_t low, int16_t high) {
  double r = NextRandom();
  int16_t span = Wrap16(high - low);
  return RoundHalfEven(low + r * span);
}

}  // namespace glw::machine
