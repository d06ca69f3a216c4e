/*
 * Checks the random generator, the number and text helpers, the tone divisors and the clock
 * against worked values. The random tests share the global g_random, so each sets the seed before
 * it draws. The clock tests install a headless host at a chosen time of day, let the machine
 * functions wait on it, and read how far its virtual time has moved, so no real time passes. The
 * last wait test puts a logging host in its place and compares each single wait with a plain
 * reference loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "hosts/headless/headless_host.h"
#include "machine/clock.h"
#include "machine/random.h"
#include "machine/speaker.h"
#include "test_support.h"

namespace glw {
namespace {

using test::HeadlessTest;

// A draw returns the new 24-bit seed divided by 2^24: 0xB49EC3 is 11837123, the numerator expected
// first.
TEST(RandomTest, SequenceFromTheStartSeed) {
  machine::g_random = machine::RandomState{};
  EXPECT_FLOAT_EQ(machine::NextRandom(), 11837123 / 16777216.0f);
  EXPECT_EQ(machine::g_random.RandomSeed, 0xB49EC3u);
  machine::NextRandom();
  EXPECT_EQ(machine::g_random.RandomSeed, 0x888E7Au);
  EXPECT_EQ(machine::NextRandom(), 9722709 / 16777216.0f);
  EXPECT_EQ(machine::g_random.RandomSeed, 0x945B55u);
}

// As a double, 43200.5 is 0x40E5181000000000. Its top two words, 0x40E5 xor 0x1810, give 0x58F5,
// the new upper 16 bits; the old low byte, 0xAB in the second case, stays.
TEST(RandomTest, SeedKeepsLowByteAndMixesTopWords) {
  machine::g_random = machine::RandomState{};
  machine::SeedRandom(43200.5);
  EXPECT_EQ(machine::g_random.RandomSeed, 0x58F500u);
  machine::g_random.RandomSeed = 0x1234AB;
  machine::SeedRandom(43200.5);
  EXPECT_EQ(machine::g_random.RandomSeed, 0x58F5ABu);
}

TEST(RandomTest, RangeRoundsHalvesToEvenAndDrawsOnce) {
  // Find a seed whose next draw is exactly 0.5: seed' = 0x800000.
  // Invert the generator: seed = (0x800000 - c) * inverse(a) mod 2^24.
  uint32_t inverse = 1;
  // Each round doubles the number of correct low bits, so five would do for 24 bits. Unsigned
  // wrap-around is harmless because 2^32 is a multiple of 2^24.
  for (int i = 0; i < 24; ++i) inverse *= 2 - 0xFD43FDu * inverse;  // Newton on odd a
  uint32_t before_half = ((0x800000u - 0xC39EC3u) * inverse) & 0xFFFFFF;
  machine::g_random.RandomSeed = before_half;
  EXPECT_EQ(machine::RandomInRange(0, 1), 0);  // 0.5 goes to the even 0
  machine::g_random.RandomSeed = before_half;
  EXPECT_EQ(machine::RandomInRange(1, 2), 2);  // 1.5 goes to the even 2
  uint32_t seed = machine::g_random.RandomSeed;
  // A range of one value must still use up a draw, which the changed seed shows.
  EXPECT_EQ(machine::RandomInRange(5, 5), 5);
  EXPECT_NE(machine::g_random.RandomSeed, seed);
  for (int i = 0; i < 1000; ++i) {
    int v = machine::RandomInRange(10, 0);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 10);
  }
}

TEST(NumbersTest, RoundClampAndTrim) {
  EXPECT_EQ(RoundHalfEven(10.5), 10);
  EXPECT_EQ(RoundHalfEven(11.5), 12);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(1e9), INT16_MAX);
  EXPECT_EQ(Clamp(0, 1, 25), 1);
  EXPECT_EQ(Clamp(30, 1, 25), 25);
  EXPECT_EQ(Clamp(7, 1, 25), 7);
  // The explicit length of 6 keeps the zero byte and the blank after it in the string; both must
  // be trimmed.
  EXPECT_EQ(TrimText(std::string("  AB\0 ", 6)), "AB");
  EXPECT_EQ(TrimText("   "), "");
  EXPECT_EQ(TrimText(" A B "), "A B");
}

TEST(NumbersTest, TextToNumberReadsLikeABasicVal) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"7", 7},    {" 12abc", 12}, {"2.5", 2.5}, {"-5", -5},  {"", 0},
               {"word", 0}, {"1E3", 1000},  {"1E", 1},    {".5", 0.5}, {"9 9", 9}};
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
}

TEST(NumbersTest, SingleTextFormats) {
  EXPECT_EQ(SingleText(10.0f / 60), " .1666667");
  EXPECT_EQ(SingleText(90.0f / 60), " 1.5");
  EXPECT_EQ(SingleText(600.0f / 60), " 10");
  EXPECT_EQ(SignedText(10), " 10");
  EXPECT_EQ(SignedText(-3), "-3");
}

// Both values fit 1,190,000 over the hertz, cut to a whole number: 1,190,000 / 37 is 32162.16. The
// tick rate 1,193,182 would give 32248.
TEST(SpeakerTest, Divisors) {
  EXPECT_EQ(machine::ToneDivisor(37), 32162);
  EXPECT_EQ(machine::ToneDivisor(2000), 595);
}

class ClockTest : public HeadlessTest {
 protected:
  // Installs a new host, so ElapsedMicros counts from zero again after each call.
  void StartAt(int64_t micros) {
    hosts::headless::HeadlessOptions options;
    options.start_time_micros = micros;
    Install(options);
  }
};

TEST_F(ClockTest, SecondsAndTexts) {
  StartAt(((23LL * 60 + 59) * 60 + 59) * 1'000'000 + 990'000);
  // Singles of this size are 1/128 apart, so 86399.99 reads as 86400 - 1/128.
  EXPECT_EQ(machine::ClockSeconds(), 86399.9921875f);
  StartAt(((9LL * 60 + 5) * 60 + 7) * 1'000'000 + 500'000);
  EXPECT_EQ(machine::ClockTimeText(), "09:05:08");
  StartAt(((9LL * 60 + 5) * 60 + 7) * 1'000'000 + 490'000);
  EXPECT_EQ(machine::ClockTimeText(), "09:05:07");
  EXPECT_EQ(machine::ClockDateText(), "01-01-2000");
}

TEST_F(ClockTest, WaitTicksGoesToTickBoundaries) {
  StartAt(0);
  machine::WaitTicks(1);
  EXPECT_EQ(Host().ElapsedMicros(), 54926);  // ceil(65536e9 / 1193182)
  machine::WaitTicks(2);
  EXPECT_EQ(Host().ElapsedMicros(), machine::TickBoundaryMicros(3));
  int64_t before = Host().ElapsedMicros();
  machine::WaitTicks(0);
  machine::WaitTicks(-3);
  EXPECT_EQ(Host().ElapsedMicros(), before);
}

TEST_F(ClockTest, TicksStartAgainAtMidnight) {
  // The last boundary of the day is tick 1,573,042; the next one is midnight
  // itself (tick 0), then tick 1 of the new day.
  const int64_t last = machine::TickBoundaryMicros(1'573'042);
  ASSERT_LT(last, machine::kMicrosPerDay);
  ASSERT_GT(machine::TickBoundaryMicros(1'573'043), machine::kMicrosPerDay);
  StartAt(last);
  machine::WaitTicks(1);
  EXPECT_EQ(Host().ElapsedMicros(), machine::kMicrosPerDay - last);
  StartAt(last);
  machine::WaitTicks(2);
  EXPECT_EQ(Host().ElapsedMicros(), machine::kMicrosPerDay - last + 54926);
  // One microsecond before the last boundary, three ticks are that boundary, midnight and tick 1
  // of the new day; hence the extra 1.
  EXPECT_EQ(machine::MicrosUntilTick(last - 1, 3), machine::kMicrosPerDay - last + 1 + 54926);
}

TEST_F(ClockTest, TonesWaitTheirTicksAndLowOnesAreSilent) {
  StartAt(0);
  machine::PlayTone(36, 5);
  EXPECT_EQ(Host().ElapsedMicros(), 0);
  EXPECT_TRUE(Host().Tones().empty());
  machine::PlayTone(2000, 1);
  ASSERT_EQ(Host().Tones().size(), 1u);
  EXPECT_EQ(Host().Tones()[0].hz, 2000);
  EXPECT_EQ(Host().ElapsedMicros(), machine::TickBoundaryMicros(1));
  machine::PlayTune(1);
  EXPECT_EQ(Host().ElapsedMicros(), machine::TickBoundaryMicros(7));
}

TEST_F(ClockTest, TimedWaitStepsInHundredths) {
  StartAt(12LL * 3600 * 1'000'000);
  machine::TimedWait(0);
  EXPECT_EQ(Host().ElapsedMicros(), 0);
  // At noon singles are 1/256 apart: the target 43200.2 becomes 43200 + 51/256, which the reading
  // after exactly 20 hundredths equals.
  machine::TimedWait(0.2f);
  EXPECT_EQ(Host().ElapsedMicros(), 200'000);
}

// The target, about 86400.1, is never reached because the clock returns to 0; the wait must end
// when a reading falls below the one before.
TEST_F(ClockTest, TimedWaitEndsAtMidnight) {
  StartAt(machine::kMicrosPerDay - 100'000);
  machine::TimedWait(0.2f);
  EXPECT_EQ(Host().ElapsedMicros(), 100'000);
}

// A virtual clock that notes every wait it is asked for.
class WaitLog final : public hosts::headless::HeadlessHost {
 public:
  explicit WaitLog(const hosts::headless::HeadlessOptions& options) : HeadlessHost(options) {}
  // Passes the wait on after noting it; otherwise the virtual time would stand still.
  void Wait(int64_t micros) override {
    waits.push_back(micros);
    HeadlessHost::Wait(micros);
  }
  std::vector<int64_t> waits;
};

// TimedWait counts its hundredths ahead and hands them over in one call; a
// virtual clock must still be moved by exactly the waits that going one
// hundredth at a time, reading the clock after each, would make: at any
// time of day (the single's coarse steps late in the day), and through
// midnight.
TEST(TimedWaitTest, AVirtualClockMovesByTheSameHundredths) {
  auto one_at_a_time = [](int64_t start, float seconds) {
    auto read = [](int64_t micros) {
      return static_cast<float>(static_cast<double>(micros / 10'000) / 100.0);
    };
    std::vector<int64_t> waits;
    int64_t micros = start;
    const float target = read(micros) + seconds;
    float last = read(micros);
    for (float now = last; now < target; now = read(micros)) {
      if (now < last) break;
      last = now;
      // Up to the next whole hundredth: 3,700 microseconds past one gives 6,300, and a start
      // exactly on one gives the full 10,000.
      const int64_t wait = (micros / 10'000 + 1) * 10'000 - micros;
      waits.push_back(wait);
      micros = (micros + wait) % machine::kMicrosPerDay;
    }
    return waits;
  };
  const int64_t hour = 3'600'000'000;
  const struct {
    int64_t start;
    float seconds;
  } cases[] = {{0, 0.2f},
               {12 * hour + 3'700, 0.2f},
               {12 * hour, 0.0f},
               {12 * hour + 10'000, 0.01f},
               {23 * hour + 5'000, 0.2f},
               {23 * hour + 123'456, 1.37f},
               {machine::kMicrosPerDay - 100'000, 0.2f},
               {machine::kMicrosPerDay - 4'000, 0.05f}};
  for (const auto& c : cases) {
    hosts::headless::HeadlessOptions options;
    options.start_time_micros = c.start;
    auto log = std::make_unique<WaitLog>(options);
    // The machine takes ownership below, so this pointer is good only until RemoveHost; the
    // comparison has to come first.
    WaitLog* waits = log.get();
    machine::InstallHost(std::move(log));
    machine::TimedWait(c.seconds);
    EXPECT_EQ(waits->waits, one_at_a_time(c.start, c.seconds))
        << "from " << c.start << " us for " << c.seconds << " s";
    machine::RemoveHost();
  }
}

// The arguments are the time now, then the deadline. A reading slightly below the deadline is not
// past it, but 1 against 86401 is, since the clock has wrapped.
TEST(DeadlineTest, MidnightCountsAsPast) {
  EXPECT_FALSE(machine::DeadlinePassed(100, 104));
  EXPECT_TRUE(machine::DeadlinePassed(104.5f, 104));
  EXPECT_TRUE(machine::DeadlinePassed(1, 86401));  // set just before midnight, read after it
  EXPECT_FALSE(machine::DeadlinePassed(86400, 86401));
}

}  // namespace
}  // namespace glw
