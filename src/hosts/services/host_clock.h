// The clocks every host reads: the wall clock and calendar for the
// program's time of day and date, a monotonic clock for the host's own
// timing, and the pace period of the run loop.
#pragma once

#include <chrono>
#include <cstdint>

#include "machine/host.h"

namespace glw::hosts {

// Microseconds since local midnight, by the wall clock. A leap second
// counts as the day's last second, so the value stays below a day.
int64_t WallTimeOfDayMicros();
// Today's local date.
machine::CalendarDate WallDate();

// The monotonic clock: it never goes back, whatever the wall clock does.
using MonotonicClock = std::chrono::steady_clock;
// Its reading in microseconds since an arbitrary moment.
int64_t MonotonicMicros();

// The length of one run-loop turn at `pace` turns a second:
// 1,000,000 / pace microseconds rounded to the nearest whole number, halves
// to the even one; 0 for a pace of 0 ("max": no pacing).
int64_t PacePeriodMicros(int pace);

}  // namespace glw::hosts
