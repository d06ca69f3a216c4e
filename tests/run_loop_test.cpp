// The run loop: the wipe at the start and every 180 seconds, the short-cut
// keys, and the keys that end it.
#include "program/control/run_loop.h"

#include <gtest/gtest.h>

#include "machine/screen.h"
#include "program/control/settings.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using test::ParseCellDump;
using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;

// Each test scripts key presses, lets RunScreenSaver run until one of them ends it, then checks
// what is left in g_shared, in g_settings or on the screen. A script therefore has to finish with
// a key that ends the loop. The last test instead starts the whole program on a settings file of
// its own and counts the drawn cells in the dump it leaves.
class RunLoopTest : public test::HeadlessTest {
 protected:
  void Run(const std::string& keys) {
    Install(WithKeys(keys));
    g_shared.ScreenRows = 25;
    g_shared.PatternRows = 21;
    g_settings.PatternNumber = 21;  // draws nothing
    RunScreenSaver();
  }
};

TEST_F(RunLoopTest, TheFirstTurnWipesTheScreen) {
  Install(WithKeys("x"));
  // Pattern 21 draws nothing, so the nine blanks expected below come from the wipe and not from
  // drawing over the text.
  machine::WriteText("left over");
  g_settings.PatternNumber = 21;
  RunScreenSaver();
  EXPECT_EQ(RowText(1).substr(0, 9), "         ");
  EXPECT_EQ(g_shared.RestartPattern, 0);
}

TEST_F(RunLoopTest, KeysThatEndTheLoopStayInLastKey) {
  // Function keys are kept as the negated scan code, 63 for F5, and letters in upper case, so q
  // gives 81. The slash ends up as the code of Esc.
  struct Case {
    const char* key;
    int16_t last;
  } cases[] = {{"F5", -63}, {"F6", -64}, {"q", 81}, {"Esc", 27}, {"/", 27}, {"F9", -67}};
  for (const Case& c : cases) {
    Run(c.key);
    EXPECT_EQ(g_shared.LastKey, c.last) << c.key;
  }
}

TEST_F(RunLoopTest, ShortCutsActAndTheLoopGoesOn) {
  Run("- - + PgDn PgDn F4 F2 x");
  EXPECT_EQ(g_shared.LastKey, 'X');
  EXPECT_EQ(g_settings.Slowdown, 0);     // down twice, up three times
  ASSERT_EQ(Host().Tones().size(), 1u);  // the third refuses
  EXPECT_EQ(g_settings.ColorRange, 7);   // F4 once
  EXPECT_EQ(g_settings.CharacterIndex, 1);
  Run("F2 F2 F2 F2 F2 F2 F2 F2 F2 F2 x");
  EXPECT_EQ(g_settings.CharacterIndex, 0);
}

TEST_F(RunLoopTest, TaleFadeClearsTheScreenOnlyWhenItGoesOn) {
  // F3 comes at one second and x at 1.2, so after a clearing only 0.2 seconds of drawing are left
  // to count; without one, the whole 1.2 seconds are.
  auto cells_after_f3 = [&](int16_t tale_fade) {
    Install(WithKeys("@1 F3 @1.2 x"));
    g_shared.ScreenRows = 25;
    g_shared.PatternRows = 21;
    g_settings.PatternNumber = 2;
    g_settings.TaleFade = tale_fade;
    RunScreenSaver();
    EXPECT_EQ(g_settings.TaleFade, tale_fade ? 0 : -1);
    int drawn = 0;
    for (int row = 1; row <= 21; ++row) {
      std::string text = RowText(row);
      drawn += static_cast<int>(80 - std::count(text.begin(), text.end(), ' '));
    }
    return drawn;
  };
  EXPECT_LT(cells_after_f3(0), 60);    // switched on: cleared at one second
  EXPECT_GT(cells_after_f3(-1), 200);  // switched off: nothing cleared
}

TEST(RunLoopRunTest, WipesEveryThreeMinutesButNotAfterMidnight) {
  SettingsRecord record;
  record.PatternNumber = 2;  // Random Spots
  record.TaleFade = 0;
  auto drawn_cells = [&](const std::string& start, const std::string& end_at) {
    std::string dir = ScratchDir();
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", record);
    test::RunResult run = RunGlimweft({"--headless", "/MONTYPE=3", "--pace", "10", "--start-time",
                                       start, "--keys", "@" + end_at + " end", "--dump-cells", "c"},
                                      dir);
    EXPECT_EQ(run.status, 0) << run.err;
    test::CellDump dump = ParseCellDump(ReadFile(dir + "/c"));
    int drawn = 0;
    for (int row = 1; row <= 21; ++row) {
      for (int col = 1; col <= 80; ++col) drawn += dump.Code(row, col) != ' ';
    }
    return drawn;
  };
  int before_wipe = drawn_cells("12:00:00.00", "179.9");
  int after_wipe = drawn_cells("12:00:00.00", "181");
  // 200 seconds from 23:58:00 end at 00:01:20, past the 180-second mark at 00:01:00. More cells
  // than at 179.9 seconds show that no wipe came there.
  int over_midnight = drawn_cells("23:58:00.00", "200");
  EXPECT_GT(before_wipe, 800);
  EXPECT_LT(after_wipe, 30);
  EXPECT_GT(over_midnight, before_wipe);
}

}  // namespace
}  // namespace glw
