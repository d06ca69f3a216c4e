// The clock services: seconds since midnight, the time and date as texts,
// clock ticks (about 18.2 a second) and the short waits built on them.
#pragma once

#include <cstdint>
#include <string>

namespace glw::machine {

// Seconds since midnight as a single, from hours, minutes, seconds and
// hundredths (the fraction below a hundredth dropped).
float ClockSeconds();
// "hh:mm:ss", rounded to the nearest whole second.
std::string ClockTimeText();
// "mm-dd-yyyy".
std::string ClockDateText();
// Waits until ClockSeconds() reaches ClockSeconds() + seconds.
void TimedWait(float seconds);
// Waits until the tick counter has changed count times.
void WaitTicks(int count);

// Whether a deadline read off ClockSeconds() has passed. A reading that lies
// more than half a day before the deadline means the clock went through
// midnight since the deadline was set, which counts as past.
bool DeadlinePassed(float now, float deadline);

// How long from the time of day until the count-th tick boundary after it.
// The ticks start again at midnight, which is tick 0 of the next day.
int64_t MicrosUntilTick(int64_t time_of_day_micros, int64_t count);

// A PC clock tick is 65536 periods of the 1,193,182 Hz timer: tick k falls
// at k x kTickNumerator / kTickDenominator microseconds, about 54,925.
inline constexpr int64_t kTickNumerator = 65'536'000'000;
inline constexpr int64_t kTickDenominator = 1'193'182;

// The microsecond at which clock tick k falls (rounded up), counted from
// the ticks' origin: midnight for the time of day, or any other clock's.
int64_t TickBoundaryMicros(int64_t k);
// The index of the first tick boundary strictly after the moment.
int64_t NextTickAfter(int64_t micros);

}  // namespace glw::machine
