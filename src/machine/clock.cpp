#include "machine/clock.h"

#include <cstdio>

#include "machine/backend.h"

namespace glw {
namespace {

// Wide enough for the products of a monotonic clock's microseconds.
using Wide = __int128;

int64_t Centiseconds() {
  return platform::TheBackend().TimeOfDayMicros() / 10'000;
}

}  // namespace

float ClockSeconds() {
  return static_cast<float>(static_cast<double>(Centiseconds()) / 100.0);
}

std::string ClockTimeText() {
  int64_t seconds = (Centiseconds() + 50) / 100 % 86'400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::string ClockDateText() {
  platform::CalendarDate date = platform::TheBackend().Today();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                date.year % 10000);
  return text;
}

void TimedWait(float seconds) {
  float target = ClockSeconds() + seconds;
  float last = ClockSeconds();
  for (float now = last; now < target; now = ClockSeconds()) {
    if (now < last) return;  // the clock went through midnight: the wait is over
    last = now;
    int64_t micros = platform::TheBackend().TimeOfDayMicros();
    platform::TheBackend().Wait((micros / 10'000 + 1) * 10'000 - micros);
  }
}

void WaitTicks(int count) {
  if (count <= 0) return;
  platform::TheBackend().Wait(MicrosUntilTick(platform::TheBackend().TimeOfDayMicros(), count));
}

int64_t MicrosUntilTick(int64_t time_of_day_micros, int64_t count) {
  int64_t until = 0;
  int64_t t = time_of_day_micros;
  while (true) {
    const int64_t first = NextTickAfter(t);
    const int64_t left_today = NextTickAfter(platform::kMicrosPerDay - 1) - first;
    if (count <= left_today) return until + TickBoundaryMicros(first + count - 1) - t;
    // Midnight is the next boundary: tick 0 of the new day.
    until += platform::kMicrosPerDay - t;
    count -= left_today + 1;
    t = 0;
    if (count == 0) return until;
  }
}

bool DeadlinePassed(float now, float deadline) {
  return now > deadline || deadline - now > 43'200.0f;
}

int64_t TickBoundaryMicros(int64_t k) {
  return static_cast<int64_t>((Wide{k} * kTickNumerator + kTickDenominator - 1) / kTickDenominator);
}

int64_t NextTickAfter(int64_t micros) {
  return static_cast<int64_t>(Wide{micros} * kTickDenominator / kTickNumerator + 1);
}

}  // namespace glw
