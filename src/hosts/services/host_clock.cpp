#include "hosts/services/host_clock.h"

#include <time.h>

#include <algorithm>

namespace glw::hosts {

int64_t WallTimeOfDayMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The local time of a second is worked out once: the library looks up the
  // time zone again at every call, and the run loop asks many times a second.
  thread_local time_t second = -1;
  thread_local int64_t of_day = 0;
  if (now.tv_sec != second) {
    second = now.tv_sec;
    tm local{};
    localtime_r(&second, &local);
    of_day = (int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec;
  }
  return std::min(of_day, int64_t{86'399}) * 1'000'000 + now.tv_nsec / 1000;
}

machine::CalendarDate WallDate() {
  time_t seconds = time(nullptr);
  tm local{};
  localtime_r(&seconds, &local);
  return machine::CalendarDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

int64_t MonotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(MonotonicClock::now().time_since_epoch()).count();
}

int64_t PacePeriodMicros(int pace) {
  if (pace <= 0) return 0;
  const int64_t quotient = 1'000'000 / pace;
  const int64_t twice_rest = 2 * (1'000'000 % pace);
  if (twice_rest > pace || (twice_rest == pace && quotient % 2 != 0)) return quotient + 1;
  return quotient;
}

}  // namespace glw::hosts
