// What sets one copy's random stream apart from another's that started in
// the same hundredth of a second: its process and the monitor it draws on,
// mixed so that neighbouring process ids and window ids give unrelated bits.
#pragma once

#include <cstdint>

namespace glw::hosts {

// The Host::SeedVariation of a copy drawing on the monitor (any number
// that differs from monitor to monitor, such as the id of the window that
// covers it); never 0.
uint32_t CopySeedVariation(uint64_t monitor);

}  // namespace glw::hosts
