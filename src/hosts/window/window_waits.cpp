#include "hosts/window/window_waits.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <thread>

#include "hosts/services/host_clock.h"
#include "hosts/services/quit_signals.h"
#include "machine/screen.h"

namespace glw::platform::window {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The longest sleep between two looks at the desktop's events where its
// connection cannot be waited on: one frame.
constexpr auto kLongestSleep = kFramePeriod;
// Sleeps shorter than this overshoot by more than they last; spin instead.
constexpr auto kShortestSleep = microseconds(100);
// A program that runs no pattern, draws nothing and gets no key for this
// long waits in a menu: its key polls then come on a grid of the wall
// clock, fine enough for its tick counts and its clock (which turns at the
// half second), instead of at the pace.
constexpr auto kIdleAfter = milliseconds(100);
constexpr int64_t kIdleGridMicros = 50'000;
// How far past a grid line the poll comes, so that the clock has turned.
constexpr int64_t kIdleGridMarginMicros = 300;

void SleepFor(Clock::duration span) {
  if (span <= Clock::duration::zero()) return;
  if (span < kShortestSleep) {
    auto end = Clock::now() + span;
    while (Clock::now() < end) {
    }
    return;
  }
  std::this_thread::sleep_for(span);
}

// The next poll of a program waiting in a menu: just past the next line of a
// grid on the wall clock.
Clock::time_point NextIdleLook(Clock::time_point now) {
  const int64_t into = WallTimeOfDayMicros() % kIdleGridMicros;
  return now + microseconds(kIdleGridMicros - into + kIdleGridMarginMicros);
}

int64_t Micros(Clock::time_point t) {
  return duration_cast<microseconds>(t.time_since_epoch()).count();
}

}  // namespace

PollPacing::PollPacing(int pace) : pacer_(PacePeriodMicros(pace), kFramePeriod.count()) {
  auto now = Clock::now();
  last_change_ = now;
  last_key_ = now;
}

PollPacing::Sleep PollPacing::NextPoll(Clock::time_point now, bool keys_waiting) {
  if (g_screen.changes.version != seen_version_) {
    seen_version_ = g_screen.changes.version;
    last_change_ = now;
  }
  const Clock::time_point paced =
      std::max(now, Clock::time_point(microseconds(pacer_.TurnStart(Micros(now)))));
  const bool waiting = !stepped_ && !keys_waiting && now - last_change_ >= kIdleAfter &&
                       now - last_key_ >= kIdleAfter;
  stepped_ = false;
  if (waiting) return Sleep{std::max(paced, NextIdleLook(now)), paced};
  return Sleep{paced};
}

void PollPacing::Polled(Clock::time_point now, bool took_key) {
  if (took_key) last_key_ = now;
}

bool WaitForEvents(Clock::time_point now, Clock::time_point wake, bool desktop, int connection_fd) {
  Clock::duration span = wake - now;
  if (span <= Clock::duration::zero()) return true;
  if (span < kShortestSleep) {
    SleepFor(span);
    return true;
  }
  pollfd fds[2];
  nfds_t count = 0;
  bool watched = false;
  if (QuitSignalFd() >= 0) fds[count++] = pollfd{QuitSignalFd(), POLLIN, 0};
  if (desktop && connection_fd >= 0) {
    fds[count++] = pollfd{connection_fd, POLLIN, 0};
    watched = true;
  } else if (desktop) {
    span = std::min<Clock::duration>(span, kLongestSleep);  // events must be looked for
  }
  if (count == 0) {
    SleepFor(span);
    return true;
  }
  const auto nanos = duration_cast<std::chrono::nanoseconds>(span).count();
  timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                   static_cast<long>(nanos % 1'000'000'000)};
  return ::ppoll(fds, count, &timeout, nullptr) != 0 || !watched;
}

}  // namespace glw::platform::window
