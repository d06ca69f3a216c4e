// The main sequence: the command tail's rules, the usage text, display set-up
// and the end of a foreground run.
#include "program/control/main_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bounded_host.h"
#include "machine/screen.h"
#include "program/control/settings.h"
#include "program/display/drawing_state.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using test::ParseCellDump;
using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;

// Tests how the program starts and ends, at two levels. The fixture's tests stay inside the test
// process: they install a headless or step-bounded host, call the display set-up or the whole
// program, and then read the shared state and the screen, which are globals. The whole-run tests
// start the executable and judge it by exit status, error output and files. For a run that draws,
// a settings file placed beforehand matters: without one the settings form comes first and takes
// an Esc.
class MainSequenceTest : public test::ScratchDirTest {};

TEST_F(MainSequenceTest, UsageTextIsWrittenAndNothingElseHappens) {
  // The /? wins over the options around it: SetupMode stays 0 although /s comes first.
  EXPECT_EQ(RunProgram("  /s /? /t"), 0);
  EXPECT_EQ(g_shared.QuitRequested, -1);
  EXPECT_EQ(g_shared.SetupMode, 0);
  for (int i = 0; i < 15; ++i) {
    std::string want = kUsageLines[i];
    // Rows are read at full width, so the text is padded; this needs each usage line to be at most
    // 80 characters long.
    EXPECT_EQ(RowText(i + 1), want + std::string(80 - want.size(), ' ')) << "line " << i + 1;
  }
  EXPECT_EQ(RowText(3).substr(0, 61),
            "Generates pseudo-random [ color ] patterns for screen saving.");
  EXPECT_EQ(machine::g_screen.cursor_row, 24);
  EXPECT_EQ(machine::g_screen.cursor_col, 1);
  EXPECT_FALSE(test::FileExists(kSettingsFileName));
}

TEST_F(MainSequenceTest, MonitorTypeFromTheCommandTail) {
  // In color and vga, -1 is true and 0 false. The number is read up to the first character that
  // does not fit (5x is 5, 1.5 is 1), a leading space is skipped, and no digits give 0. An unknown
  // 99 is kept but counts as no colour. /B overrides MONTYPE. With the wider gaps between options
  // the 3 is not taken, and the result equals that of an empty tail.
  struct Case {
    const char* tail;
    int16_t monitor, color, vga, rows;
  } cases[] = {
      {"/MONTYPE=7", 7, -1, -1, 30},
      {"/montype=3", 3, -1, 0, 25},
      {"/S /T /MONTYPE=7", 7, -1, -1, 30},
      {"/S  /T    /MONTYPE=3", 7, -1, -1, 30},
      {"/B /MONTYPE=7", 1, 0, 0, 25},
      {"/MONTYPE=99", 99, 0, 0, 25},
      {"/MONTYPE=", 0, 0, 0, 25},
      {"/MONTYPE=5x", 5, -1, 0, 25},
      {"/MONTYPE=1.5", 1, 0, 0, 25},
      {"/MONTYPE= 9", 9, -1, 0, 25},
      {"", 7, -1, -1, 30},  // the headless display counts as VGA
  };
  for (const Case& c : cases) {
    Install(hosts::headless::HeadlessOptions{});
    g_shared.CommandLine = c.tail;
    // RunProgram turns the tail to upper case itself; calling SetUpDisplay directly means doing it
    // here.
    for (char& ch : g_shared.CommandLine) ch = static_cast<char>(std::toupper(ch));
    SetUpDisplay();
    EXPECT_EQ(g_shared.MonitorType, c.monitor) << c.tail;
    EXPECT_EQ(g_shared.ColorDisplay, c.color) << c.tail;
    EXPECT_EQ(g_shared.VgaGraphics, c.vga) << c.tail;
    EXPECT_EQ(g_shared.ScreenRows, c.rows) << c.tail;
    // Four rows stay out of the pattern area: 30 rows leave 26, and 25 leave 21.
    EXPECT_EQ(g_shared.PatternRows, c.rows - 4) << c.tail;
    EXPECT_EQ(g_shared.StartVideoMode, 3) << c.tail;
    EXPECT_EQ(g_shared.PatternVideoMode, c.vga ? 18 : 3) << c.tail;
    EXPECT_EQ(machine::g_screen.graphics, c.vga != 0) << c.tail;
  }
}

TEST_F(MainSequenceTest, LowerCaseOptionsActLikeUpperCase) {
  Install(WithKeys("Esc Esc q"));  // the settings form, the options menu, the run
  EXPECT_EQ(RunProgram("/s /montype=3"), 0);
  EXPECT_EQ(g_shared.SetupMode, -1);
  EXPECT_EQ(g_shared.CommandLine, "/S /MONTYPE=3");
}

TEST_F(MainSequenceTest, AForegroundRunSavesThenWipesAndEndsOnRowScreenRowsMinusOne) {
  // Without this file the settings form would open before any drawing.
  test::WriteSettingsFile(kSettingsFileName, SettingsRecord{});
  Install(WithKeys("@1 x"));
  EXPECT_EQ(RunProgram("/MONTYPE=3"), 0);
  EXPECT_EQ(g_shared.LastKey, 'X');
  EXPECT_EQ(ReadFile(kSettingsFileName).size(), 274u);
  // The closing wipe leaves every cell blank.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, ' ')) << row;
  // Monitor type 3 gives 25 rows, and 25 - 1 = 24.
  EXPECT_EQ(machine::g_screen.cursor_row, 24);
}

// Inside another program's saver window nobody types to us: the banner's
// second line names no key, where a run of its own names them.
TEST_F(MainSequenceTest, HackModeBannerNamesNoKey) {
  test::WriteSettingsFile(kSettingsFileName, SettingsRecord{});
  for (bool hack_mode : {false, true}) {
    ResetProgramState();
    // At the default pace 2,500 steps take 10 seconds, enough to cover the sampling from 5 to 7
    // seconds below.
    test::BoundedHost& host =
        test::InstallBoundedHost(hosts::headless::HeadlessOptions{}, 2'500, INT64_MAX / 2);
    std::string second_line;
    host.OnStep([&](int64_t) {
      const int64_t elapsed = host.ElapsedMicros();
      // Each sample replaces the one before. If none is taken the string stays empty and the
      // banner search below fails.
      if (elapsed > 5'000'000 && elapsed < 7'000'000) second_line = RowText(28);
    });
    // The entry point alone tells the two passes apart; the host is built the same way for both.
    if (hack_mode) {
      RunInForeignWindow();
    } else {
      RunProgram("");
    }
    EXPECT_NE(second_line.find(hack_mode ? kBannerNoKeys : kBannerKeys), std::string::npos)
        << second_line;
    if (hack_mode) {
      EXPECT_EQ(second_line.find("F1"), std::string::npos) << second_line;
    }
  }
}

TEST(WholeRunTest, UsageGoesToTheScreenDumpAndNoFileIsWritten) {
  std::string dir = ScratchDir();
  test::RunResult run = RunGlimweft({"--headless", "/?", "--dump-cells", "c.txt"}, dir);
  EXPECT_EQ(run.status, 0);
  // The process and its screen are gone by now, so the dump stands in for them.
  test::CellDump dump = ParseCellDump(ReadFile(dir + "/c.txt"));
  EXPECT_EQ(dump.Text(5).substr(0, 36), "Usage: GLIMWEFT [ /S ] [ /T ] [ /B ]");
  EXPECT_NE(dump.header.find("cursor 24 1"), std::string::npos) << dump.header;
  EXPECT_FALSE(test::FileExists(dir + "/GLWSETUP.BIN"));
}

TEST(WholeRunTest, PlatformOptionValuesNeverCountAsProgramOptions) {
  // Taken for "/T" the run would go resident, for "/S" start in the options
  // menu; as it is, the q ends the run on the graphics screen.
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  // The snapshot path holds both /T and /S. Its directory is made first so that the picture has
  // somewhere to go.
  std::filesystem::create_directories(dir + "/shots/T");
  test::RunResult run = RunGlimweft(
      {"--headless", "--snapshot", "shots/T/S.png", "--dump-cells", "c.txt", "--keys", "q"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string header = ParseCellDump(ReadFile(dir + "/c.txt")).header;
  EXPECT_EQ(header.substr(0, 8), "cells 30");
  EXPECT_EQ(header.substr(header.size() - 8), " mode 18");
  EXPECT_TRUE(test::FileExists(dir + "/shots/T/S.png"));
}

TEST(WholeRunTest, BadPlatformOptionsAreUsageErrors) {
  // Values must be plain and in range: --pace takes neither 0 nor max, --limit no sign or 0x
  // prefix, and --date needs a day that exists, so February 30 fails. An option that ends the line
  // without its value fails too.
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--bogus"},
      {"--headless", "--pace", "0"},
      {"--headless", "--pace", "max"},
      {"--headless", "--pace", "x"},
      {"--headless", "--steps", "-1"},
      {"--headless", "--start-time", "25:00:00.00"},
      {"--headless", "--date", "13-01-2000"},
      {"--headless", "--date", "02-30-2020"},
      {"--headless", "--limit", "+5"},
      {"--headless", "--limit", "0x10"},
      {"--headless", "--keys", "F99"},
      {"--headless", "--keys", "@x q"},
      {"--headless", "--limit"},
      {"--headless", "--settings-dir"},
      {"--headless", "--settings-dir", ""},
      {"--window-id", "0x"},
      {"--window-id", "zz"},
      {"-window-id", "0"},
      {"-window-id"},
  };
  for (const auto& args : cases) {
    // A new directory per case, so the check for a settings file speaks for this run alone.
    std::string dir = ScratchDir();
    test::RunResult run = RunGlimweft(args, dir);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(run.err.rfind("GLIMWEFT(tm): ", 0), 0u) << run.err;  // the program's own prefix
    EXPECT_FALSE(test::FileExists(dir + "/GLWSETUP.BIN"));
  }
}

TEST(WholeRunTest, UnknownProgramOptionsAreIgnored) {
  std::string dir = ScratchDir();
  // Unknown slash options are passed over, whereas an unknown double-dash option ends with status
  // 2. No settings file exists here, so Esc leaves the form before q ends the run.
  test::RunResult run = RunGlimweft({"--headless", "/X", "/Q", "--keys", "Esc q"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace glw
