// Every pattern for a million steps of the real run loop on the virtual
// clock at the default pace (about 67 minutes of drawing, so the automatic
// wipe comes more than twenty times), with Tale Fade on and off: no
// sanitizer report, no crash, and heap use that does not grow once the
// pattern is under way.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "bounded_host.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "program/control/run_loop.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/display/drawing_state.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GLW_ASAN 1
#endif
#ifdef GLW_ASAN
// From the AddressSanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace glw {
namespace {

constexpr int64_t kSteps = 1'000'000;
constexpr int64_t kSettledStep = kSteps / 10;  // memory is measured from here on
constexpr size_t kAllowedGrowth = 64 * 1024;

size_t HeapInUse() {
#ifdef GLW_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Pattern number, Tale Fade, and whether it runs on the text screen.
using LongRun = std::tuple<int, bool, bool>;

class LongRunTest : public ::testing::TestWithParam<LongRun> {};

TEST_P(LongRunTest, MillionStepsWithoutGrowth) {
  auto [pattern, tale_fade, text_screen] = GetParam();
  ResetProgramState();
  test::BoundedHost& host =
      test::InstallBoundedHost(hosts::headless::HeadlessOptions{}, kSteps, INT64_MAX / 2);
  size_t settled = 0;
  host.OnStep([&settled](int64_t steps) {
    if (steps == kSettledStep) settled = HeapInUse();
  });
  g_shared.CommandLine = text_screen ? "/MONTYPE=3" : "/MONTYPE=7";
  SetUpDisplay();
  DefaultSettings();
  g_settings.PatternNumber = static_cast<int16_t>(pattern);
  g_settings.TaleFade = tale_fade ? -1 : 0;
  ChooseColors(0, g_settings.Foreground, g_settings.Background);
  ChooseColors(4, g_settings.MenuForeground, g_settings.MenuBackground);

  RunScreenSaver();

  EXPECT_EQ(host.StepsDone(), kSteps);
  EXPECT_GT(host.ElapsedMicros(), 20 * int64_t{180'000'000}) << "wipes were not reached";
  EXPECT_EQ(g_drawing.BannerStage, 99);
  size_t final_use = HeapInUse();
  EXPECT_LE(final_use, settled + kAllowedGrowth)
      << "heap grew from " << settled << " to " << final_use << " bytes";
  ExitWipe();
  machine::RemoveHost();
}

std::string RunName(const ::testing::TestParamInfo<LongRun>& info) {
  auto [pattern, tale_fade, text_screen] = info.param;
  return "Pattern" + std::to_string(pattern) + (tale_fade ? "FadeOn" : "FadeOff") +
         (text_screen ? "Text" : "Graphics");
}

INSTANTIATE_TEST_SUITE_P(EveryPattern, LongRunTest,
                         ::testing::Combine(::testing::Range(1, kPatternCount + 1),
                                            ::testing::Bool(), ::testing::Values(false)),
                         RunName);
INSTANTIATE_TEST_SUITE_P(TextScreen, LongRunTest,
                         ::testing::Combine(::testing::Range(1, 7), ::testing::Bool(),
                                            ::testing::Values(true)),
                         RunName);

}  // namespace
}  // namespace glw
