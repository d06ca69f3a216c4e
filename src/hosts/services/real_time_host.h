// The run loop's time on a real clock, written once for every host that has
// one (the window, the terminal, hack mode): the wall clock and date, the
// pace of the key polls, the key queue, presenting when a frame is due, and
// one wait over the host's descriptors and the quit signals.
//
// Key polls keep the pace (PlatformOptions::pace turns a second) as
// TurnPacer lays it out: the turns that fell due since the last frame run
// back to back, then the host presents what they drew and the process
// sleeps once, to the next frame. A program waiting in a menu, where
// nothing is drawn, is looked at only when the clock it shows turns (at
// every half second), when a key or an event comes and when the host's
// cursor blinks; a wait the program takes in steps (TimedWait) is one
// sleep. A key in the queue ends either sleep at once. Every sleep waits on the
// host's descriptors, the quit-signal descriptor and whatever a resident
// layer asked to have served meanwhile (WatchWhileWaiting), so an event, a
// key or a signal wakes it at once.
//
// A host derives from RealTimeHost and supplies the hooks below: take
// its events, say when it wants a frame, present one, name its descriptors
// (or, where its events do not come through descriptors, sleep its own way).
#pragma once

#include <poll.h>

#include <cstdint>
#include <limits>

#include "hosts/services/key_queue.h"
#include "hosts/services/turn_pacer.h"
#include "machine/host.h"

namespace glw::hosts {

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Sixty frames a second: what a display shows, and a key's longest wait.
inline constexpr int64_t kSixtiethMicros = 1'000'000 / 60;

// The descriptors one sleep waits on.
struct WaitSet {
  static constexpr int kRoom = 8;
  pollfd fds[kRoom];
  int count = 0;
  void Add(int fd, short events = POLLIN) {
    if (fd >= 0 && count < kRoom) fds[count++] = pollfd{fd, events, 0};
  }
};

class RealTimeHost : public machine::Host {
 public:
  int64_t TimeOfDayMicros() final;
  machine::CalendarDate Today() final;
  bool PollKeyText(machine::KeyText& key) final;
  void Wait(int64_t micros) final;
  void WaitSteps(int64_t first_micros, int64_t step_micros, int steps) final;
  void PatternStepDone() final { stepped_ = true; }
  bool QuitSignalled() final;

 protected:
  // pace: run-loop turns a second (0: no pacing); frame_us: the host's
  // frame period, the least time between two frames.
  RealTimeHost(int pace, int64_t frame_us);

  KeyQueue& Keys() { return keys_; }

  // Takes what the host's descriptors hold (events, input) without
  // waiting, keys into Keys().
  virtual void TakeEvents() = 0;
  // When the host next wants a frame: now_us or earlier when what it shows
  // is behind the screen model, later for a cursor blink, kNever for none.
  virtual int64_t FrameWantedAt(int64_t now_us) = 0;
  // Presents the screen model now.
  virtual void Present(int64_t now_us) = 0;
  // The descriptors whose readiness means events to take.
  virtual void AddDescriptors(WaitSet& /*set*/) {}
  // The longest sleep: events that no descriptor announces (a signal the
  // host handles itself, a connection it cannot wait on) are looked for at
  // least this often.
  virtual int64_t LongestSleepMicros() { return kNever; }
  // The host has ended the run (its window closed or gone, its input lost).
  virtual bool Ended() { return false; }
  // One sleep of up to span_us that ends early when the host has events to
  // take; returns whether it may have some (false: its descriptors, all
  // watched, stayed silent). By default one ppoll over the host's
  // descriptors, the quit-signal descriptor and the watched ones; a host
  // whose events reach it some other way (a web page's event loop) sleeps
  // its own way.
  virtual bool WaitForEvents(int64_t span_us);

  // Whether the program is drawing a pattern: a pattern step ran between
  // the last two key polls, and the first of them took no key (rather than
  // waiting in a menu or a dialog, or wiping the screen at the end after the
  // key that ended the run; a short-cut key pauses the pattern for one
  // turn). What a host does only while a pattern runs (hiding the text
  // cursor, ending the run on the pointer) follows it.
  bool Drawing() const { return drawing_; }

 private:
  void SleepUntil(int64_t deadline_us, int64_t key_from_us = kNever);
  bool PresentIfDue(int64_t now_us);
  bool Sleep(int64_t now_us, int64_t wake_us);
  bool WaitingInAMenu(int64_t now_us);

  TurnPacer pacer_;
  int64_t frame_us_;
  KeyQueue keys_;
  int64_t last_look_us_ = 0;  // the last look at the host's events
  int64_t last_present_us_ = 0;
  int64_t last_change_us_ = 0;  // the screen model last changed, or a key was taken
  uint64_t seen_version_ = 0;
  bool stepped_ = false;   // a pattern step ran since the last key poll
  bool took_key_ = false;  // the last key poll took a key
  bool drawing_ = false;   // Drawing(), as of the last key poll
};

// Serves a descriptor while a real-time host sleeps (a resident copy's bus
// while it is popped up): ready(context) runs when it is readable. Watching
// a descriptor again replaces its callback.
void WatchWhileWaiting(int fd, void (*ready)(void* context), void* context);
void StopWatching(int fd);

}  // namespace glw::hosts
