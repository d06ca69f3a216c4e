// The real-clock pace: the turns keep their rate and never run before they
// are due, the process wakes once a frame (or once a turn when turns are
// slower than frames), and a loop that fell behind does not run a burst.
#include "hosts/services/turn_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace glw::hosts {
namespace {

constexpr int64_t kFrameUs = 1'000'000 / 60;

struct Tally {
  int turns = 0;
  int wakes = 0;
  int64_t latest_us = 0;  // the most a turn ran after it was due
};

// A host whose turns take step_us and whose sleeps end on time runs the
// turns due in one second of its clock, from a start at 1 s.
Tally RunOneSecond(int64_t period_us, int64_t step_us) {
  TurnPacer pacer(period_us, kFrameUs);
  Tally tally;
  const int64_t start = 1'000'000;
  int64_t now = start;
  while (tally.turns < 1'000'000 / period_us) {
    const int64_t wake = pacer.TurnStart(now);
    if (wake > now) {
      ++tally.wakes;
      now = wake;
    }
    EXPECT_TRUE(pacer.Due(now));
    const int64_t due = start + int64_t{tally.turns} * period_us;
    EXPECT_GE(now, due) << "turn " << tally.turns << " ran early";
    tally.latest_us = std::max(tally.latest_us, now - due);
    ++tally.turns;
    now += step_us;
  }
  return tally;
}

TEST(TurnPacerTest, KeepsThePaceAndWakesOnceAFrame) {
  struct Case {
    int pace;  // turns a second
    int64_t step_us;
    int most_wakes;
  };
  const Case cases[] = {{250, 0, 61}, {250, 300, 61}, {1000, 50, 61}, {10, 0, 10}, {60, 0, 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pace);
    const int64_t period_us = 1'000'000 / c.pace;
    const Tally tally = RunOneSecond(period_us, c.step_us);
    EXPECT_LE(tally.wakes, c.most_wakes);
    EXPECT_LE(tally.latest_us, kFrameUs + c.step_us * (kFrameUs / period_us + 1));
  }
}

TEST(TurnPacerTest, NoPaceNeverWaitsAndALongStallGivesUpTheMissedTurns) {
  TurnPacer free(0, kFrameUs);
  EXPECT_EQ(free.TurnStart(5), 5);
  EXPECT_TRUE(free.Due(5));

  TurnPacer pacer(4000, kFrameUs);
  int64_t now = 0;
  for (int turn = 0; turn < 10; ++turn) now = std::max(now, pacer.TurnStart(now));
  now += 1'000'000;  // a step that waited a second
  int at_once = 0;
  while (pacer.TurnStart(now) <= now) ++at_once;
  EXPECT_LE(at_once, 1);  // not the 250 turns the second held
}

}  // namespace
}  // namespace glw::hosts
