#include "machine/clock.h"

#include <cstdio>

#include "machine/host.h"

namespace glw::machine {
namespace {

// Wide enough for the products of a monotonic clock's microseconds.
using Wide = __int128;

constexpr int64_t kMicrosPerHundredth = 10'000;

// What ClockSeconds() reads at a time of day.
float SecondsAt(int64_t time_of_day_micros) {
  return static_cast<float>(static_cast<double>(time_of_day_micros / kMicrosPerHundredth) / 100.0);
}

int64_t Centiseconds() {
  return TheHost().TimeOfDayMicros() / kMicrosPerHundredth;
}

}  // namespace

float ClockSeconds() {
  return SecondsAt(TheHost().TimeOfDayMicros());
}

std::string ClockTimeText() {
  int64_t seconds = (Centiseconds() + 50) / 100 % 86'400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::string ClockDateText() {
  CalendarDate date = TheHost().Today();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                date.year % 10000);
  return text;
}

// The clock moves a hundredth of a second at a time until it reads the
// target. The hundredths are counted here first and then waited in one go,
// so that a real clock sleeps once instead of a hundred times a second.
void TimedWait(float seconds) {
  const float target = ClockSeconds() + seconds;
  const int64_t start = TheHost().TimeOfDayMicros();
  int64_t micros = start;
  int steps = 0;
  float last = SecondsAt(micros);
  for (float now = last; now < target; now = SecondsAt(micros)) {
    if (now < last) break;  // the clock went through midnight: the wait is over
    last = now;
    micros = (micros / kMicrosPerHundredth + 1) * kMicrosPerHundredth % kMicrosPerDay;
    ++steps;
  }
  if (steps == 0) return;
  const int64_t first = (start / kMicrosPerHundredth + 1) * kMicrosPerHundredth - start;
  TheHost().WaitSteps(first, kMicrosPerHundredth, steps);
}

void WaitTicks(int count) {
  if (count <= 0) return;
  TheHost().Wait(MicrosUntilTick(TheHost().TimeOfDayMicros(), count));
}

int64_t MicrosUntilTick(int64_t time_of_day_micros, int64_t count) {
  int64_t until = 0;
  int64_t t = time_of_day_micros;
  while (true) {
    const int64_t first = NextTickAfter(t);
    const int64_t left_today = NextTickAfter(kMicrosPerDay - 1) - first;
    if (count <= left_today) return until + TickBoundaryMicros(first + count - 1) - t;
    // Midnight is the next boundary: tick 0 of the new day.
    until += kMicrosPerDay - t;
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

}  // namespace glw::machine
