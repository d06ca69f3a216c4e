#include "hosts/services/real_time_host.h"

#include <time.h>

#include <algorithm>
#include <array>

#include "hosts/services/host_clock.h"
#include "hosts/services/quit_signals.h"
#include "machine/screen.h"

namespace glw::hosts {
namespace {

// Sleeps shorter than this overshoot by more than they last; spin instead.
constexpr int64_t kShortestSleepMicros = 100;
// A program that runs no pattern, draws nothing and takes no key for this
// long waits in a menu.
constexpr int64_t kIdleAfterMicros = 100'000;
// What a waiting menu shows that changes by itself is the time of day,
// rounded to the second: it turns at every half second of the wall clock.
constexpr int64_t kClockTurnMicros = 1'000'000;
constexpr int64_t kClockTurnAtMicros = 500'000;
// How far past the turn the poll comes, so that the clock has turned.
constexpr int64_t kClockTurnMarginMicros = 300;

struct Watch {
  int fd = -1;
  void (*ready)(void*) = nullptr;
  void* context = nullptr;
};

struct Watches {
  std::array<Watch, 4> list;
};
Watches g_watches;

// Serves the watched descriptors that are readable now, without waiting: a
// loop that never sleeps (no pacing) still answers them once a look.
void ServeWatchesNow() {
  for (const Watch& watch : g_watches.list) {
    if (watch.fd < 0) continue;
    pollfd fd{watch.fd, POLLIN, 0};
    if (::poll(&fd, 1, 0) == 1 && watch.ready != nullptr) watch.ready(watch.context);
  }
}

void Spin(int64_t until_us) {
  while (MonotonicMicros() < until_us) {
  }
}

timespec Timeout(int64_t micros) {
  return timespec{static_cast<time_t>(micros / 1'000'000),
                  static_cast<long>(micros % 1'000'000 * 1000)};
}

}  // namespace

void WatchWhileWaiting(int fd, void (*ready)(void*), void* context) {
  StopWatching(fd);
  for (Watch& watch : g_watches.list) {
    if (watch.fd < 0) {
      watch = Watch{fd, ready, context};
      return;
    }
  }
}

void StopWatching(int fd) {
  for (Watch& watch : g_watches.list) {
    if (watch.fd == fd) watch = Watch{};
  }
}

RealTimeHost::RealTimeHost(int pace, int64_t frame_us)
    : pacer_(PacePeriodMicros(pace), frame_us), frame_us_(frame_us) {
  last_change_us_ = MonotonicMicros();
}

int64_t RealTimeHost::TimeOfDayMicros() {
  return WallTimeOfDayMicros();
}

machine::CalendarDate RealTimeHost::Today() {
  return WallDate();
}

bool RealTimeHost::QuitSignalled() {
  return QuitSignalArrived() || Ended();
}

// A program that has stepped no pattern, changed nothing on the screen and
// taken no key for a while is waiting in a menu.
bool RealTimeHost::WaitingInAMenu(int64_t now_us) {
  if (machine::g_screen.changes.version != seen_version_) {
    seen_version_ = machine::g_screen.changes.version;
    last_change_us_ = now_us;
  }
  const bool waiting = !stepped_ && keys_.Empty() && now_us - last_change_us_ >= kIdleAfterMicros;
  drawing_ = stepped_ && !took_key_;
  stepped_ = false;
  return waiting;
}

bool RealTimeHost::PollKeyText(machine::KeyText& key) {
  const int64_t now = MonotonicMicros();
  int64_t wake = std::max(now, pacer_.TurnStart(now));
  if (WaitingInAMenu(now)) {
    // Looked at again when its clock turns; a key, an event or a blink
    // wakes it before.
    const int64_t since_turn =
        (WallTimeOfDayMicros() - kClockTurnAtMicros + kClockTurnMicros) % kClockTurnMicros;
    wake = std::max(wake, now + kClockTurnMicros - since_turn + kClockTurnMarginMicros);
  }
  if (wake > now) {
    // The last of the turns since the last frame: show what they drew, then
    // the one sleep to the next frame, which a key ends at once (a key that
    // ends the run waits for no frame).
    if (FrameWantedAt(now) <= now) {
      Present(now);
      last_present_us_ = now;
    }
    SleepUntil(wake, now);
    last_look_us_ = MonotonicMicros();
  } else if (now - last_look_us_ >= frame_us_) {
    SleepUntil(now);  // running behind: the host is still looked at once a frame
    last_look_us_ = MonotonicMicros();
  }
  const bool took = keys_.Pop(key);
  if (took) last_change_us_ = MonotonicMicros();
  took_key_ = took;
  return took;
}

void RealTimeHost::Wait(int64_t micros) {
  SleepUntil(MonotonicMicros() + std::max<int64_t>(micros, 0));
}

void RealTimeHost::WaitSteps(int64_t first_micros, int64_t step_micros, int steps) {
  if (steps > 0) Wait(first_micros + (steps - 1) * step_micros);
}

bool RealTimeHost::PresentIfDue(int64_t now_us) {
  if (now_us - last_present_us_ < frame_us_ || FrameWantedAt(now_us) > now_us) return false;
  Present(now_us);
  last_present_us_ = now_us;
  return true;
}

// Takes the host's events and presents at least once, then until the
// deadline, waking for each frame that is wanted and each event. From
// key_from on, a key in the queue ends the sleep early.
void RealTimeHost::SleepUntil(int64_t deadline_us, int64_t key_from_us) {
  bool look = true;
  for (;;) {
    if (look) {
      TakeEvents();
      ServeWatchesNow();
    }
    // A key is handed out before a frame that fell due meanwhile: the key
    // may end the run, and the frame would only hold the display up.
    if (!keys_.Empty() && MonotonicMicros() >= key_from_us) return;
    // Talking to the host's display may have read its next events: take them too.
    if (PresentIfDue(MonotonicMicros())) TakeEvents();
    const int64_t now = MonotonicMicros();
    if (now >= deadline_us || QuitSignalled()) return;
    int64_t wake = deadline_us;
    if (!keys_.Empty()) {
      if (now >= key_from_us) return;
      wake = std::min(wake, key_from_us);
    }
    const int64_t frame = FrameWantedAt(now);
    if (frame != kNever) wake = std::min(wake, std::max(frame, last_present_us_ + frame_us_));
    look = Sleep(now, wake);
  }
}

// One sleep until wake_us, or until a descriptor has something to say.
// False when the host's descriptors were all watched and stayed silent:
// its events were taken before, so none can be waiting.
bool RealTimeHost::Sleep(int64_t now_us, int64_t wake_us) {
  int64_t span = std::min(wake_us - now_us, LongestSleepMicros());
  if (span <= 0) return true;
  if (span < kShortestSleepMicros) {
    Spin(now_us + span);
    return true;
  }
  return WaitForEvents(span);
}

bool RealTimeHost::WaitForEvents(int64_t span_us) {
  WaitSet set;
  AddDescriptors(set);
  const int host_count = set.count;
  const bool all_watched = LongestSleepMicros() == kNever;
  set.Add(QuitSignalFd());
  for (const Watch& watch : g_watches.list) set.Add(watch.fd);
  const timespec timeout = Timeout(span_us);
  if (set.count == 0) {
    nanosleep(&timeout, nullptr);
    return true;
  }
  const int ready = ::ppoll(set.fds, static_cast<nfds_t>(set.count), &timeout, nullptr);
  if (ready <= 0) return ready < 0 || !all_watched;  // a signal, or the time is up
  bool host_ready = false;
  for (int i = 0; i < set.count; ++i) {
    if (set.fds[i].revents == 0) continue;
    if (i < host_count) host_ready = true;
    for (const Watch& watch : g_watches.list) {
      if (watch.fd == set.fds[i].fd && watch.ready != nullptr) watch.ready(watch.context);
    }
  }
  return host_ready || !all_watched;
}

}  // namespace glw::hosts
