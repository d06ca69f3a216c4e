// The real-time loop that the window, the terminal and hack mode share,
// driven through a host of pipes: the turns of a frame run back to back with
// one look at the host a frame, an event on the host's descriptor wakes a
// sleep at once, an idle menu and a stepped wait sleep long, and a
// descriptor a resident layer asked to have served is served during a wait.
// A host without descriptors (the web page) sleeps its own way, and what
// arrives in its sleep is taken at once.
#include "hosts/services/real_time_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "hosts/services/host_clock.h"
#include "machine/screen.h"

namespace glw::hosts {
namespace {

// A host whose events are bytes in a pipe, each one a key.
class PipeHost final : public RealTimeHost {
 public:
  explicit PipeHost(int pace) : RealTimeHost(pace, kSixtiethMicros) {
    EXPECT_EQ(::pipe(events_), 0);
  }
  ~PipeHost() override {
    ::close(events_[0]);
    ::close(events_[1]);
  }
  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }

  void Send(char key) { ASSERT_EQ(::write(events_[1], &key, 1), 1); }
  using RealTimeHost::Drawing;
  void Type(char key) { Keys().Push(machine::KeyText::Char(static_cast<uint8_t>(key))); }
  int looks = 0;
  int frames = 0;

 private:
  void TakeEvents() override {
    ++looks;
    pollfd fd{events_[0], POLLIN, 0};
    char key = 0;
    while (::poll(&fd, 1, 0) == 1 && ::read(events_[0], &key, 1) == 1) {
      Keys().Push(machine::KeyText::Char(static_cast<uint8_t>(key)));
    }
  }
  int64_t FrameWantedAt(int64_t now_us) override {
    return machine::g_screen.changes.Any() ? now_us : kNever;
  }
  void Present(int64_t /*now_us*/) override {
    ++frames;
    machine::g_screen.changes.Clear();
  }
  void AddDescriptors(WaitSet& set) override { set.Add(events_[0]); }

  int events_[2] = {-1, -1};
};

TEST(RealTimeHostTest, TurnsOfAFrameRunBackToBackWithOneLookAFrame) {
  machine::ResetScreen(25, 3);
  PipeHost host(250);
  const int64_t start = MonotonicMicros();
  machine::KeyText key;
  for (int turn = 0; turn < 125; ++turn) {  // half a second at 250 turns a second
    host.PatternStepDone();
    machine::SetCursor(1, 1 + turn % 80);
    machine::WriteChar('x');
    host.PollKeyText(key);
  }
  const int64_t seconds_x60 = (MonotonicMicros() - start) * 60 / 1'000'000;
  EXPECT_GE(MonotonicMicros() - start, 480'000) << "the turns ran ahead of their pace";
  // Once a frame, not once a turn (which would be 125), whatever the load.
  EXPECT_LE(host.looks, seconds_x60 + 3);
  EXPECT_LE(host.frames, seconds_x60 + 3);
  EXPECT_GE(host.frames, 1);
}

TEST(RealTimeHostTest, AnEventWakesAWaitingMenuAtOnceAndAKeyIsTaken) {
  machine::ResetScreen(25, 3);
  PipeHost host(250);
  machine::KeyText key;
  // A program that has drawn nothing for a while waits in a menu; the key
  // sent meanwhile is taken by the next poll.
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host.Send('k');
  });
  int polls = 0;
  while (!host.PollKeyText(key) && polls < 1000) ++polls;
  sender.join();
  EXPECT_EQ(key, machine::KeyText::Char('k'));
  EXPECT_LT(polls, 1000);
}

// A menu waiting for a key, with nothing on the screen changing: after a
// tenth of a second it is looked at only when the clock it shows turns
// (twice in two seconds), not on a fine grid (forty times).
TEST(RealTimeHostTest, AnIdleMenuWakesOnlyWhenItsClockTurns) {
  machine::ResetScreen(25, 3);
  PipeHost host(250);
  machine::KeyText key;
  const int64_t start = MonotonicMicros();
  while (MonotonicMicros() - start < 2'000'000) host.PollKeyText(key);
  // The first tenth of a second is looked at once a frame (6), then at most
  // three turns of the clock, and slack for a busy machine.
  EXPECT_LE(host.looks, 12);
}

// TimedWait's hundredths are one sleep: the host is looked at once, not at
// each of the twenty steps.
TEST(RealTimeHostTest, AWaitInStepsIsOneSleep) {
  machine::ResetScreen(25, 3);
  PipeHost host(250);
  const int64_t start = MonotonicMicros();
  host.WaitSteps(3'000, 10'000, 20);
  EXPECT_GE(MonotonicMicros() - start, 193'000);
  EXPECT_LE(host.looks, 2);
}

TEST(RealTimeHostTest, AWatchedDescriptorIsServedDuringAWait) {
  machine::ResetScreen(25, 3);
  PipeHost host(250);
  int bus[2];
  ASSERT_EQ(::pipe(bus), 0);
  struct Served {
    int fd;
    int calls = 0;
  } served{bus[0]};
  WatchWhileWaiting(
      bus[0],
      [](void* context) {
        auto* s = static_cast<Served*>(context);
        char byte;
        if (::read(s->fd, &byte, 1) == 1) ++s->calls;
      },
      &served);
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::write(bus[1], "m", 1), 1);
  });
  host.Wait(200'000);
  caller.join();
  StopWatching(bus[0]);
  EXPECT_EQ(served.calls, 1);
  ::close(bus[0]);
  ::close(bus[1]);
}

// A host without descriptors that sleeps its own way, as a web page does:
// a key arrives during its n-th sleep, which the sleep reports.
class OwnSleepHost final : public RealTimeHost {
 public:
  OwnSleepHost() : RealTimeHost(250, kSixtiethMicros) {}
  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  using RealTimeHost::Drawing;

  std::vector<int64_t> sleeps_us;
  size_t key_in_sleep = 0;  // 1 for the first; 0: none

 private:
  void TakeEvents() override {
    if (arrived_) Keys().Push(machine::KeyText::Char('p'));
    arrived_ = false;
  }
  int64_t FrameWantedAt(int64_t /*now_us*/) override { return kNever; }
  void Present(int64_t /*now_us*/) override {}
  bool WaitForEvents(int64_t span_us) override {
    sleeps_us.push_back(span_us);
    if (sleeps_us.size() == key_in_sleep) {
      arrived_ = true;  // woken early
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(span_us));
    }
    return true;
  }

  bool arrived_ = false;
};

TEST(RealTimeHostTest, AHostThatSleepsItsOwnWayIsWokenByWhatArrivesAndItIsTaken) {
  machine::ResetScreen(25, 3);
  OwnSleepHost host;
  host.key_in_sleep = 1;
  machine::KeyText key;
  int polls = 1;
  while (!host.PollKeyText(key) && polls < 100) ++polls;
  EXPECT_EQ(key, machine::KeyText::Char('p'));
  ASSERT_FALSE(host.sleeps_us.empty()) << "the loop never slept through the host";
  // The key came in the first sleep, and the poll that slept took it.
  EXPECT_EQ(host.sleeps_us.size(), 1u);
  EXPECT_LE(polls, 2);
  EXPECT_LE(host.sleeps_us[0], kSixtiethMicros + 1000) << "a sleep longer than a frame";

  // A wait sleeps through the host for as long as it lasts.
  host.sleeps_us.clear();
  const int64_t start = MonotonicMicros();
  host.Wait(50'000);
  EXPECT_GE(MonotonicMicros() - start, 50'000);
  int64_t slept = 0;
  for (int64_t span : host.sleeps_us) slept += span;
  EXPECT_GE(slept, 40'000);
}

TEST(RealTimeHostTest, DrawingTellsAPatternRunFromAWaitingMenu) {
  machine::ResetScreen(25, 3);
  OwnSleepHost host;
  machine::KeyText key;
  host.PatternStepDone();
  host.PollKeyText(key);
  EXPECT_TRUE(host.Drawing());
  host.PollKeyText(key);
  EXPECT_FALSE(host.Drawing()) << "no step ran between the last two polls";
}

// The run loop polls, then steps; a menu only polls. A poll reports a
// pattern when a step ran since the poll before, and that poll took no key:
// a short-cut key pauses the pattern for the turn that took it.
TEST(RealTimeHostTest, APatternIsDrawnWhileTurnsStepWithoutKeys) {
  machine::ResetScreen(25, 3);
  PipeHost host(1000);
  struct Poll {
    char typed;    // a key typed before the poll (0: none)
    bool drawing;  // what the poll reports
    bool step;     // a pattern step follows it
  };
  const Poll polls[] = {
      {0, false, false},   // start-up: nothing stepped yet
      {0, false, true},    // the run loop's first poll comes before its first step
      {0, true, true},     // a pattern is drawn
      {'k', true, true},   // this poll takes a key ...
      {0, false, true},    // ... so the next reports no pattern
      {0, true, true},     //
      {'m', true, false},  // the key that opens a menu
      {0, false, false},   // the menu's polls step nothing
      {'e', false, true},  // the key that leaves it, then the loop steps again
      {0, false, true},    //
      {0, true, true},     // drawing again
  };
  int number = 0;
  for (const Poll& poll : polls) {
    if (poll.typed != 0) host.Type(poll.typed);
    machine::KeyText key;
    EXPECT_EQ(host.PollKeyText(key), poll.typed != 0) << "poll " << number;
    EXPECT_EQ(host.Drawing(), poll.drawing) << "poll " << number;
    if (poll.step) host.PatternStepDone();
    ++number;
  }
}

}  // namespace
}  // namespace glw::hosts
