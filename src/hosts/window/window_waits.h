// The window backend's waits and pacing, apart from SDL. Key polls keep the
// pace (PlatformOptions::pace polls a second) once a frame: the polls due
// since the last frame run back to back, then one sleep to the next frame
// (TurnPacer); a program waiting in
// a menu, where nothing is drawn, is looked at only twenty times a second,
// on a grid of the wall clock that is fine enough for its tick counts and
// its clock. Every sleep blocks on the desktop's connection and the quit
// signals, so an event or a signal wakes it at once.
#pragma once

#include <cstdint>

#include "hosts/services/host_clock.h"
#include "hosts/services/turn_pacer.h"

namespace glw::platform::window {

using Clock = MonotonicClock;

// The longest time between two frames, and between two looks at the desktop.
inline constexpr auto kFramePeriod = std::chrono::microseconds(1'000'000 / 60);

class PollPacing {
 public:
  explicit PollPacing(int pace);

  struct Sleep {
    Clock::time_point until;
    // From here on a key in the queue ends the sleep early (max: never).
    Clock::time_point key_from = Clock::time_point::max();
  };
  // Whether the poll polled now runs at once, among the turns that fell due
  // since the last frame.
  static bool AtOnce(const Sleep& sleep, Clock::time_point now) { return sleep.until <= now; }
  // How long the next key poll sleeps, polled now with or without keys
  // already waiting in the queue.
  Sleep NextPoll(Clock::time_point now, bool keys_waiting);
  // The poll ended; whether it took a key.
  void Polled(Clock::time_point now, bool took_key);
  // A pattern step ran: the program is busy, not waiting.
  void PatternStepDone() { stepped_ = true; }

 private:
  TurnPacer pacer_;
  Clock::time_point last_change_;
  Clock::time_point last_key_;
  bool stepped_ = false;  // a pattern step ran since the last key poll
  uint64_t seen_version_ = 0;
};

// Sleeps until the wake time, or until the quit-signal descriptor or the
// desktop's connection has something to say. With a desktop whose
// connection cannot be waited on (-1), the sleep lasts at most a frame, so
// that its events are looked for. False when the connection was watched
// and stayed silent: its events were all taken before, so none can be
// waiting.
bool WaitForEvents(Clock::time_point now, Clock::time_point wake, bool desktop, int connection_fd);

}  // namespace glw::platform::window
