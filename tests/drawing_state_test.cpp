// Drawing state: character sets, drawing and outline colours, the trail,
// the speed limits and the start-up banner's stages.
#include "program/display/drawing_state.h"

#include <gtest/gtest.h>

#include <map>

#include "machine/clock.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using machine::CellAt;

class DrawingStateTest : public test::HeadlessTest {};

// A set with several codes must take a random draw on every call, and a set with one code must
// take none. Later random results depend on the number of draws, so the seed is compared around
// each call as well as the codes.
TEST_F(DrawingStateTest, CharacterSetsAndTheirDraws) {
  struct Case {
    int16_t index;
    std::vector<int> codes;
    bool draws;
  } cases[] = {
      {0, {176, 177, 178, 219}, true},
      {1, {177}, false},
      {2, {219}, false},
      {3, {254}, false},
      {4, {3, 4, 5, 6}, true},
      {5, {1, 2}, true},
      {6, {48, 49, 50, 51, 52, 53, 54, 55, 56, 57}, true},
      {7, {219, 220, 221, 222, 223}, true},
      {8, {179, 196, 218, 194, 191, 192, 193, 217, 195, 197, 180}, true},
      {9, {186, 205, 201, 203, 187, 200, 202, 188, 204, 206, 185}, true},
      {10, {0}, false},
      {-1, {0}, false},
  };
  for (const Case& c : cases) {
    g_settings.CharacterIndex = c.index;
    std::map<int, int> seen;
    for (int i = 0; i < 6000; ++i) {
      uint32_t before = machine::g_random.RandomSeed;
      std::string s = CharacterString();
      ASSERT_EQ(s.size(), 1u);
      ++seen[static_cast<uint8_t>(s[0])];
      ASSERT_EQ(before != machine::g_random.RandomSeed, c.draws) << c.index;
    }
    // The number of distinct codes and the check that each listed code occurred together prove
    // that the set holds exactly these codes.
    EXPECT_EQ(seen.size(), c.codes.size()) << c.index;
    for (int code : c.codes) EXPECT_GT(seen[code], 0) << c.index << " " << code;
  }
  // List sets: the first and last are half as likely as the others.
  g_settings.CharacterIndex = 0;
  std::map<int, int> seen;
  for (int i = 0; i < 60000; ++i) ++seen[static_cast<uint8_t>(CharacterString()[0])];
  // With four codes the shares are a half, one, one and a half, three in total. An end code
  // therefore comes up in 1/6 of the draws and an inner one in 1/3.
  EXPECT_NEAR(seen[176] / 60000.0, 1 / 6.0, 0.01);
  EXPECT_NEAR(seen[177] / 60000.0, 1 / 3.0, 0.01);
}

TEST_F(DrawingStateTest, DrawColoursAvoidBlackGreyAndTheBackground) {
  g_shared.ColorDisplay = -1;
  g_settings.Background = 0;
  g_settings.ColorRange = 7;
  std::map<int, int> seen;
  for (int i = 0; i < 70000; ++i) {
    PickDrawColor();
    ++seen[g_settings.Foreground];
    ASSERT_EQ(machine::g_screen.fg, g_settings.Foreground);
  }
  // count does not add an entry as seen[0] would, so the size check that follows still counts only
  // the colours really drawn.
  EXPECT_EQ(seen.count(0) + seen.count(8), 0u);
  EXPECT_EQ(seen.size(), 7u);
  // The top colour of the range is also an end value with half a share, so twice its count should
  // match that of 3, an inner colour.
  EXPECT_NEAR(seen[7] * 2.0 / seen[3], 1.0, 0.1);
  // The second part uses a background inside the range, so that colour must be skipped along with
  // 8.
  g_settings.ColorRange = 15;
  g_settings.Background = 4;
  for (int i = 0; i < 5000; ++i) {
    PickDrawColor();
    ASSERT_NE(g_settings.Foreground, 4);
    ASSERT_NE(g_settings.Foreground, 8);
    ASSERT_GE(g_settings.Foreground, 1);
    ASSERT_LE(g_settings.Foreground, 15);
  }
}

TEST_F(DrawingStateTest, RangesWithoutAnyAcceptableColourDrawAsRainbowScent) {
  g_shared.ColorDisplay = -1;
  for (int16_t range : {int16_t{0}, int16_t{-5}, int16_t{1}}) {
    g_settings.ColorRange = range;
    // Range 1 has an acceptable colour on background 0, so it needs background 1 to become a range
    // without one.
    g_settings.Background = range == 1 ? 1 : 0;
    PickDrawColor();  // must return
    EXPECT_GE(g_settings.Foreground, 1);
    EXPECT_LE(g_settings.Foreground, 15);
  }
}

// Fixed colours must leave the seed alone, or the later random sequence would shift on a
// monochrome display.
TEST_F(DrawingStateTest, MonochromeDrawsSevenWithOutlineFifteenWithoutDraws) {
  g_shared.ColorDisplay = 0;
  uint32_t seed = machine::g_random.RandomSeed;
  PickDrawColor();
  EXPECT_EQ(g_settings.Foreground, 7);
  EXPECT_EQ(g_settings.LineColor, 15);
  EXPECT_EQ(machine::g_random.RandomSeed, seed);
}

TEST_F(DrawingStateTest, LineColourContrastsWithBoth) {
  struct Case {
    int16_t fg, bg, line;
  } cases[] = {{7, 15, 0}, {15, 0, 7}, {7, 0, 15}, {3, 0, 7}};
  // The results fit trying 7, then 15, then 0, and taking the first that differs from both
  // colours. For 7 on 15 the first two are taken, so the line is 0; for 3 on 0 the first already
  // fits.
  for (const Case& c : cases) {
    g_settings.Foreground = c.fg;
    g_settings.Background = c.bg;
    PickLineColor();
    EXPECT_EQ(g_settings.LineColor, c.line) << c.fg << "/" << c.bg;
  }
}

TEST_F(DrawingStateTest, TrailFullWaitsForAWrapWithTaleFadeOn) {
  g_shared.ScreenRows = 25;
  g_settings.TaleFade = 0;
  // The trail has one entry for each cell, 25 * 80 = 2000, so this loop goes round exactly once
  // and ends at the start again.
  for (int i = 0; i < 2000; ++i) RecordTrail(1, 1);
  EXPECT_FALSE(g_drawing.TrailFull);  // the wrap came with the effect off
  g_settings.TaleFade = -1;
  // One entry short of a full round the trail is not full yet; the next call wraps with the effect
  // on and sets the flag.
  for (int i = 0; i < 1999; ++i) RecordTrail(1, 1);
  EXPECT_FALSE(g_drawing.TrailFull);
  RecordTrail(1, 1);
  EXPECT_TRUE(g_drawing.TrailFull);
  // Out-of-range positions keep the entry's older value.
  RecordTrail(0, 81);
  // Two full rounds have been recorded, so the call with row 0 and column 81 falls on entry 1. The
  // position is outside the screen and the 1 from the earlier round stays.
  EXPECT_EQ(g_drawing.TrailRows[1], 1);
  EXPECT_EQ(g_drawing.TrailCols[1], 1);
}

TEST_F(DrawingStateTest, SpeedLimitsBeepAndChangeNothing) {
  g_settings.SlowdownStep = 10;
  // The limit is tested before the step is added: 19990 may still rise to 20000 without a tone,
  // and only the next call is refused.
  g_settings.Slowdown = 19990;
  SlowDown();
  EXPECT_EQ(g_settings.Slowdown, 20000);
  EXPECT_TRUE(Host().Tones().empty());
  SlowDown();
  EXPECT_EQ(g_settings.Slowdown, 20000);
  ASSERT_EQ(Host().Tones().size(), 1u);
  EXPECT_EQ(Host().Tones()[0].hz, 120);
  EXPECT_EQ(Host().Tones()[0].ticks, 3);
  g_settings.Slowdown = 0;
  SpeedUp();
  EXPECT_EQ(g_settings.Slowdown, 0);
  EXPECT_EQ(Host().Tones().size(), 2u);
  // The lower limit works the same way: 10 may drop to 0, while the call at 0 above only sounded
  // the tone.
  g_settings.Slowdown = 10;
  SpeedUp();
  EXPECT_EQ(g_settings.Slowdown, 0);
}

TEST_F(DrawingStateTest, StepDelayLastsTwentyMicrosecondsARepetition) {
  g_settings.PatternNumber = 21;  // draws nothing
  g_settings.Slowdown = 250;
  int64_t before = Host().ElapsedMicros();
  PatternStep();
  // 250 repetitions of 20 microseconds make 5000. The second step has no slowdown and adds
  // nothing, so the same start time serves for both checks.
  EXPECT_EQ(Host().ElapsedMicros() - before, 5000);
  g_settings.Slowdown = 0;
  PatternStep();
  EXPECT_EQ(Host().ElapsedMicros() - before, 5000);
}

class BannerTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Prepare();
  }
  // Kept apart from SetUp because a test that installs another host has to set these values again
  // afterwards. Pattern 21 draws nothing, so text found in the lower rows comes from the banner
  // alone.
  static void Prepare() {
    g_shared.ScreenRows = 25;
    g_shared.PatternRows = 21;
    g_shared.ScreenHeight = 0;
    g_settings.PatternNumber = 21;
    g_settings.MenuForeground = 14;
    g_settings.MenuBackground = 1;
  }
  // Takes the total time since the host started, not a duration. The virtual clock moves by
  // waiting, and PatternStep runs after each 10 ms wait, so the last step sees a time at or just
  // past the target.
  void StepUntil(int64_t elapsed_micros) {
    while (Host().ElapsedMicros() < elapsed_micros) {
      Host().Wait(10'000);
      PatternStep();
    }
  }
};

TEST_F(BannerTest, StagesShowTitleThenKeysThenGiveTheRowsBack) {
  PatternStep();
  EXPECT_EQ(g_drawing.BannerStage, 1);
  EXPECT_EQ(g_shared.PatternRows, 22);
  std::string title = kBannerTitle;
  std::string row23 = RowText(23);
  size_t at = row23.find(title);
  // The position found counts from 0, so 1 is added to make it a column. A title of 40 characters,
  // for example, would start at 1 + 20 - 2 = 19.
  EXPECT_EQ(at + 1, 1 + (80 - title.size()) / 2 - 2) << row23;  // CenterText's offset rule
  EXPECT_EQ(CellAt(23, static_cast<int>(at) + 1).fg, 14);
  EXPECT_EQ(CellAt(23, static_cast<int>(at) + 1).bg, 1);
  StepUntil(4'000'000);
  EXPECT_EQ(g_drawing.BannerStage, 1);  // the deadline must be passed strictly
  // Another 20 ms leaves room for steps that see the clock beyond the four-second deadline.
  StepUntil(4'020'000);
  EXPECT_EQ(g_drawing.BannerStage, 2);
  EXPECT_NE(RowText(23).find(kBannerKeys), std::string::npos);
  EXPECT_LE(std::string(kBannerKeys).size(), 80u);
  StepUntil(8'100'000);
  EXPECT_EQ(g_drawing.BannerStage, 99);
  EXPECT_EQ(g_shared.PatternRows, 25);
  for (int row : {22, 23, 24}) EXPECT_EQ(RowText(row), std::string(80, ' '));
}

TEST_F(BannerTest, ADeadlineSetJustBeforeMidnightDoesNotHoldTheBanner) {
  hosts::headless::HeadlessOptions options;
  // The program starts two seconds before midnight, and 2.5 seconds later the clock reads half a
  // second into the new day. A plain comparison with a deadline taken from the old day would keep
  // the first stage on show; here the banner has to move on.
  options.start_time_micros = machine::kMicrosPerDay - 2'000'000;
  Install(options);
  Prepare();
  PatternStep();
  StepUntil(2'500'000);  // the clock has gone through midnight
  EXPECT_EQ(g_drawing.BannerStage, 2);
}

}  // namespace
}  // namespace glw
