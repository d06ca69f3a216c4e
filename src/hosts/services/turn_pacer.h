// The run loop's pace on a real clock, waking once a frame rather than once
// a turn. The pace stays the number of run-loop turns a second: turn k is due
// at start + k x period. A turn that is due runs at once; one that is not
// waits for the next frame, and every turn that has fallen due by then runs
// back to back after that one wake-up. A person sees the same pictures (the
// display shows one a frame anyway) and a key waits at most a frame, but the
// process sleeps once a frame instead of once a turn. A loop that falls more
// than two frames behind (a slow step, a long wait inside it) gives up the
// turns it missed instead of running them in a burst.
#pragma once

#include <algorithm>
#include <cstdint>

namespace glw::hosts {

class TurnPacer {
 public:
  // Periods in microseconds; a period of 0 or less runs every turn at once.
  TurnPacer(int64_t period_us, int64_t frame_us) : period_us_(period_us), frame_us_(frame_us) {}

  // Called as a turn starts, at now_us: the time until which it waits before
  // it runs (now_us or earlier: at once).
  int64_t TurnStart(int64_t now_us) {
    if (period_us_ <= 0) return now_us;
    due_us_ = started_ ? due_us_ + period_us_ : now_us;
    started_ = true;
    if (due_us_ < now_us - 2 * frame_us_) due_us_ = now_us;  // too far behind: no burst
    if (due_us_ <= now_us) return now_us;
    wake_us_ = std::max(due_us_, wake_us_ + frame_us_);
    return wake_us_;
  }

  // This turn runs without waiting for its time: true while the turns run
  // back to back after a wake-up (a host then need not look at its events).
  bool Due(int64_t now_us) const { return period_us_ <= 0 || due_us_ <= now_us; }

 private:
  int64_t period_us_;
  int64_t frame_us_;
  bool started_ = false;
  int64_t due_us_ = 0;   // when the current turn was due
  int64_t wake_us_ = 0;  // the last wake-up asked for
};

}  // namespace glw::hosts
