#include "hosts/services/seed_variation.h"

#include <unistd.h>

namespace glw::hosts {
namespace {

// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

uint32_t CopySeedVariation(uint64_t monitor) {
  const uint64_t process = static_cast<uint64_t>(::getpid());
  const uint32_t mixed = static_cast<uint32_t>(Mix(Mix(process) ^ monitor) >> 40);  // 24 bits
  return mixed != 0 ? mixed : 1;
}

}  // namespace glw::hosts
