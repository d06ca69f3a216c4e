// The resident operations on the headless host's simulated layer (exact
// virtual times of pop-ups, keys that go to the desktop), the resident flow
// over a recording layer, and whole resident runs of the program.
#include "machine/resident.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/resident_layer.h"
#include "machine/screen.h"
#include "program/control/resident_flow.h"
#include "program/control/settings.h"
#include "program/state/shared_state.h"
#include "program/ui/keys.h"
#include "test_support.h"

namespace glw {
namespace {

using test::HeadlessTest;

// Virtual times are counted in microseconds.
constexpr int64_t kSecond = 1'000'000;

// Two Install overloads work together here: the one from HeadlessTest takes options and sets up
// the host with its scripted keys, and the one below takes a tick count and waits for the first
// pop-up. The host must come first, because the wait runs on its virtual clock.
class ResidentTest : public HeadlessTest {
 protected:
  // Installs with the program's hot key; returns the first pop-up's reason.
  int16_t Install(uint16_t timeout_ticks) {
    // The time-out has to be set before SrPopDown, which reads no time-out argument and starts
    // waiting at once.
    machine::SrSetTimeout(timeout_ticks);
    // scan and mask carry the hot key in and the outcome back: scan becomes 3 and mask holds the
    // reason for the pop-up. status starts at -1 so that a 0 must have been written by the call.
    int16_t scan = kHotKeyScan, mask = kHotKeyShift, status = -1;
    machine::SrPopDown(scan, mask, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan, 3);
    return mask;
  }
  int16_t PopDown() {
    // No hot key is passed here. Once installed, the earlier one stays in force, so zeros do not
    // switch it off.
    int16_t scan = 0, mask = 0, status = -1;
    machine::SrPopDown(scan, mask, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan, 3);
    return mask;
  }
  using HeadlessTest::Install;
};

TEST_F(ResidentTest, HotKeyPopsUpAtItsScriptedTimeAndIsNotSeen) {
  Install(WithKeys("@2.5 Alt-T"));
  EXPECT_EQ(Install(0), machine::kPopUpHotKey);
  EXPECT_EQ(Host().ElapsedMicros(), 2'500'000);
  // The hot key is used up by the pop-up and never reaches the program as a keystroke.
  EXPECT_EQ(PollKey(), 0);
}

TEST_F(ResidentTest, IdleTimeOutPopsUpAtTheTickThatReachesIt) {
  // From 12:00:00.00 the 180th tick boundary lies 9,868,014 us ahead.
  Install(WithKeys(""));
  // A whole tick is about 54,925 us, so 180 of them would take about 9,886,573 us. The result is
  // 18,559 us less because the count starts inside a tick and boundaries are counted, not full
  // ticks.
  EXPECT_EQ(Install(180), machine::kPopUpIdle);
  EXPECT_EQ(Host().ElapsedMicros(), 9'868'014);
}

TEST_F(ResidentTest, IdleCountGoesThroughMidnightWithTheTickAtMidnight) {
  // From 23:59:59.00 eighteen ticks fall before midnight, the last at
  // 23:59:59.962883; the nineteenth falls at midnight itself, and the 36th
  // is tick 17 of the new day, 933,732 us after midnight.
  hosts::headless::HeadlessOptions options;
  options.start_time_micros = 86'399LL * kSecond;
  Install(options);
  EXPECT_EQ(Install(36), machine::kPopUpIdle);
  // One second leads to midnight and 17 ticks of about 54,925 us give the other 933,732 us. The
  // count is 18 before midnight, 1 at midnight and 17 after it, which makes 36.
  EXPECT_EQ(Host().ElapsedMicros(), 1 * kSecond + 933'732);
  EXPECT_EQ(PopDown(), machine::kPopUpIdle);  // idle count again from 00:00:00.933732
  // This count starts exactly on a tick boundary, so it lasts 36 whole ticks, or 1,977,315 us.
  EXPECT_EQ(Host().ElapsedMicros(), 1 * kSecond + 933'732 + 1'977'315);
}

TEST_F(ResidentTest, KeysWhileWaitingGoToTheDesktopAndRestartTheIdleCount) {
  // The idle count starts again at 2.5 s; 36 ticks from 12:00:02.50 end
  // 1,930,399 us later.
  Install(WithKeys("@1 x @2.5 y"));
  EXPECT_EQ(Install(36), machine::kPopUpIdle);
  EXPECT_EQ(Host().ElapsedMicros(), 2'500'000 + 1'930'399);
  // Neither x nor y may be left for the program: keys typed while it waits in the background
  // belong to the desktop.
  EXPECT_EQ(PollKey(), 0);
}

TEST_F(ResidentTest, PopDownRestartsTheIdleCountAndKeepsTheHotKey) {
  Install(WithKeys("@1 Alt-T @2 q @9 Alt-T"));
  EXPECT_EQ(Install(0), machine::kPopUpHotKey);
  EXPECT_EQ(Host().ElapsedMicros(), 1 * kSecond);
  // Setting the time-out while popped up starts no count. The two ticks are measured from the
  // pop-down at 2 s, not from this call.
  machine::SrSetTimeout(2);
  // Polling moves the virtual clock forward, so the loop reaches the q at 2 s. The time bound ends
  // it even if the q never arrives, and the ASSERT after it then checks the exact moment.
  while (Host().ElapsedMicros() < 2 * kSecond) {
    if (PollKey() == 'q') break;
  }
  ASSERT_EQ(Host().ElapsedMicros(), 2 * kSecond);
  // Two ticks from 12:00:02.00 end 68,607 us later, before the second Alt-T.
  EXPECT_EQ(PopDown(), machine::kPopUpIdle);
  EXPECT_EQ(Host().ElapsedMicros(), 2 * kSecond + 68'607);
  // A time-out of 0 turns the idle pop-up off, so only the hot key at 9 s can end the next wait.
  // It also proves that the key given at installation still works.
  machine::SrSetTimeout(0);
  EXPECT_EQ(PopDown(), machine::kPopUpHotKey);
  EXPECT_EQ(Host().ElapsedMicros(), 9 * kSecond);
}

TEST_F(ResidentTest, HotKeyTypedWhilePoppedUpPopsUpAgainAtOnce) {
  // Both keys join the queue at 5 s; the program takes only the q.
  Install(WithKeys("@1 Alt-T @5 q Alt-T z"));
  EXPECT_EQ(Install(0), machine::kPopUpHotKey);
  while (PollKey() != 'q') {
  }
  int64_t popped_down_at = Host().ElapsedMicros();
  EXPECT_EQ(PopDown(), machine::kPopUpHotKey);
  // The clock must not have moved: the Alt-T already in the queue ends the wait before it begins.
  // The z behind it stays queued and goes to the program.
  EXPECT_EQ(Host().ElapsedMicros(), popped_down_at);
  EXPECT_EQ(PollKey(), 'z');
}

// With neither a hot key nor a time-out nothing could ever end the wait, so SrPopDown returns
// status 8 at once, without installing and without any time passing. status starts at 0 so that
// the 8 must come from the call.
TEST_F(ResidentTest, NothingToWaitForCannotInstall) {
  machine::SrSetTimeout(0);
  int16_t scan = 0, mask = 0, status = 0;
  machine::SrPopDown(scan, mask, status);
  EXPECT_EQ(status, 8);
  EXPECT_FALSE(machine::g_resident.installed);
  EXPECT_EQ(Host().ElapsedMicros(), 0);
}

TEST_F(ResidentTest, TimeOutTicksWrapAtSixteenBits) {
  struct Case {
    int16_t seconds;
    uint16_t ticks;
  };
  // Seconds are multiplied by 18 and kept in 16 unsigned bits. 3640 gives 65,520, which still
  // fits; 3641 gives 65,538, which wraps to 2. 2000 gives 36,000, which a signed 16-bit value
  // could not hold.
  for (Case c : {Case{10, 180}, Case{3640, 65520}, Case{3641, 2}, Case{2000, 36000}}) {
    machine::SrSetTimeout(IdleTimeoutTicks(c.seconds));
    EXPECT_EQ(machine::g_resident.timeout_ticks, c.ticks) << c.seconds;
  }
}

TEST_F(ResidentTest, SetIdFindsNoOtherCopyAndKeepsSixteenCharacters) {
  int16_t status = -1;
  machine::SrSetId("GLIMWEFT(tm) and some more", 55, status);
  EXPECT_EQ(status, 0);
  // The name is cut after 16 characters, in the middle of the sentence and without regard to
  // words.
  EXPECT_EQ(machine::g_resident.id, "GLIMWEFT(tm) and");
  EXPECT_EQ(machine::g_resident.id_number, 55);
}

TEST_F(ResidentTest, SwapFileIsTestedWithoutTouchingOtherFiles) {
  // Names must stay within 65 characters.
  const test::ScratchDirectory scratch("swap", "/tmp");
  const std::string& dir = scratch.Path();
  test::WriteFile(dir + "/taken", "keep me");
  struct Case {
    std::string name;
    int16_t status;
    bool keeps;
  };
  // The order matters: swap.tmp turns keep_screens on, and the failing name after it must turn it
  // off again. An existing file is reported as an error and not taken over.
  const std::vector<Case> cases = {
      {"", 0, false},
      {std::string(66, 'x'), -1, false},
      {dir + "/swap.tmp", 0, true},
      {dir + "/taken", 17, false},       // EEXIST
      {dir + "/no/such/dir", 2, false},  // ENOENT
  };
  for (const Case& c : cases) {
    int16_t status = 99;
    machine::SrSetSwapFile(c.name, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(machine::g_resident.keep_screens, c.keeps) << c.name;
  }
  // A successful test of the name leaves no file behind, so the file made for the trial has to be
  // gone again.
  EXPECT_FALSE(test::FileExists(dir + "/swap.tmp"));
  EXPECT_EQ(test::ReadFile(dir + "/taken"), "keep me");
}

TEST_F(ResidentTest, VideoModeSwitchesTheScreenModel) {
  struct Case {
    int mode;
    bool graphics;
    int video_mode;
  };
  // The cases run in sequence on one screen model. 0x112 is recorded as mode 18, and after mode 5
  // the model still shows what mode 7 left.
  for (Case c : {Case{18, true, 18}, Case{3, false, 3}, Case{0x112, true, 18}, Case{7, false, 7},
                 Case{5, false, 7}}) {
    machine::SrSetVideoMode(c.mode);
    EXPECT_EQ(machine::g_screen.graphics, c.graphics) << c.mode;
    EXPECT_EQ(machine::g_screen.video_mode, c.video_mode) << c.mode;
  }
  EXPECT_EQ(machine::g_screen.rows, 25);
}

TEST(ResidentQuestionTest, TimeOutInSecondsAndMinutes) {
  // Minutes are the seconds divided by 60: 10 gives .1666667, written without a leading zero, 90
  // gives 1.5 and 600 gives 10 without decimals.
  EXPECT_EQ(GoResidentQuestion(10),
            "GLIMWEFT(tm) becoming memory resident.  Use|alt-T to activate.  Or, GLIMWEFT(tm) "
            "will|activate automatically after 10 seconds|( .1666667 minutes ) of "
            "inactivity.||OK to go memory resident now?");
  EXPECT_NE(GoResidentQuestion(90).find("|( 1.5 minutes )"), std::string::npos);
  EXPECT_NE(GoResidentQuestion(600).find("after 600 seconds|( 10 minutes )"), std::string::npos);
}

// A layer that records what the flow asks of it, with scripted answers.
struct StopFlow {};
// Each call is noted with its arguments and, apart from the search for a copy, the video mode at
// that moment, so a test can compare the whole order of calls and mode switches with one list. The
// flow would otherwise wait forever, so StopFlow is thrown to get out of it once the scripted
// pop-ups are used up.
class RecordingLayer : public machine::ResidentLayer {
 public:
  // 0 means that no other copy was found and 1 that one is installed already; the flow reports
  // other values as errors.
  int16_t find_status = 0;
  int16_t install_status = 0;
  // Any value but 0 refuses the unload. Refusing is the default here, so the flow goes back to
  // waiting unless a test changes it.
  int16_t unload_status = 7;
  int pop_ups_left = 1;
  std::vector<std::string> calls;

  int16_t FindResidentCopy(int number) override {
    calls.push_back("find " + std::to_string(number));
    return find_status;
  }
  int16_t Install(int number, int16_t scan, int16_t mask) override {
    calls.push_back("install " + std::to_string(number) + " " + std::to_string(scan) + " " +
                    std::to_string(mask) + Mode());
    return install_status;
  }
  int16_t WaitForPopUp(uint16_t timeout_ticks, bool mouse_counts) override {
    calls.push_back("wait " + std::to_string(timeout_ticks) + (mouse_counts ? " mouse" : "") +
                    Mode());
    // The call is recorded before this test, so the wait that ends the flow is still in the list.
    // With pop_ups_left at 1 the first wait returns a hot key and the second throws.
    if (pop_ups_left-- == 0) throw StopFlow{};
    return machine::kPopUpHotKey;
  }
  void PopDown() override { calls.push_back("pop down" + Mode()); }
  int16_t Unload() override {
    calls.push_back("unload" + Mode());
    return unload_status;
  }
  std::string RefusalReason() const override { return refusal; }
  std::string refusal;

 private:
  static std::string Mode() { return " mode " + std::to_string(machine::g_screen.video_mode); }
};

// Runs RunResident in the test process over a RecordingLayer, with keys taken from the headless
// host's script.
class ResidentFlowTest : public HeadlessTest {
 protected:
  // Sets up the start-up state of a VGA display, as the main sequence leaves it.
  std::shared_ptr<RecordingLayer> Start(const std::string& keys) {
    Install(WithKeys(keys));
    g_shared.StartVideoMode = 3;
    g_shared.PatternVideoMode = 18;
    g_shared.ScreenRows = 30;
    g_shared.VgaGraphics = -1;
    g_settings.ResidentMode = -1;
    // Ten seconds become 180 ticks, the number seen in the expected "wait 180" calls.
    g_settings.TsrTimeout = 10;
    // The flow is entered from the graphics screen, so the "mode 3" in the recorded calls shows
    // that it went back to the start-up mode before it installed.
    machine::EnterGraphicsScreen();
    // The layer is handed over as a shared pointer and also returned, so the test can script it
    // before the run and read its calls afterwards.
    auto layer = std::make_shared<RecordingLayer>();
    machine::UseResidentLayer(layer);
    return layer;
  }
  static bool ScreenHas(const std::string& text) {
    return ScreenDump().find(text) != std::string::npos;
  }
};

TEST_F(ResidentFlowTest, AlreadyInstalledCopyEndsAtOnce) {
  auto layer = Start("");
  layer->find_status = 1;
  EXPECT_EQ(RunResident(), 0);
  // The search is the only call: with a copy already there, nothing is installed and the exit
  // status is still 0.
  EXPECT_EQ(layer->calls, std::vector<std::string>{"find 55"});
  EXPECT_EQ(RowText(1).substr(0, 35), "*** GLIMWEFT(tm) already installed.");
}

// The screen shows the status line; a refusal whose cause the layer names
// (or no display at all) is resident mode refused here, the rest failed.
TEST_F(ResidentFlowTest, FailuresAreReportedWithTheirNumbers) {
  // The numbers in the expected lines have a leading space when positive and a minus sign in that
  // place when negative. Status 13 appears twice with the same screen text, and only the layer's
  // reason changes the exit status. Install status 4 counts as refused even without a reason.
  struct Case {
    int16_t find, install;
    std::vector<std::string> lines;
    int exit_status = kResidentFailed;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {13, 0, {"*** SrSetId Error  13 "}, kResidentFailed, ""},
      {-2, 0, {"*** SrSetId Error -2 "}, kResidentFailed, ""},
      {13, 0, {"*** SrSetId Error  13 "}, kResidentRefused, "the directory is open to others"},
      {0, 2, {"*** SrPopDown Error  2 "}, kResidentFailed, ""},
      {0, 5, {"*** SrPopDown Error  5 "}, kResidentRefused, "another program holds Alt-T"},
      {0, 4, {"*** SrPopDown Error  4 "}, kResidentRefused, ""},
  };
  for (const Case& c : cases) {
    // Start sets up the host and a new layer again for each case, so no message or call of the
    // case before remains.
    auto layer = Start("");
    layer->find_status = c.find;
    layer->install_status = c.install;
    layer->refusal = c.refusal;
    EXPECT_EQ(RunResident(), c.exit_status);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(RowText(static_cast<int>(i) + 1).substr(0, c.lines[i].size()), c.lines[i])
          << ScreenDump();
    }
    // The row after the expected lines must be blank, which rules out any additional message.
    EXPECT_EQ(RowText(static_cast<int>(c.lines.size()) + 1), std::string(80, ' '));
  }
}

TEST_F(ResidentFlowTest, CycleSwitchesModesAndARefusedUnloadGoesBackToWaiting) {
  // A key pops down; Esc (answered yes) unloads, which the layer refuses;
  // a key clears the message.
  auto layer = Start("@1 x @2 Esc Y @6 z");  // after the closing wipe
  // Two pop-ups are needed: x ends the first, and Esc with Y asks for the unload in the second.
  // After the refusal z clears the message, the flow pops down, and the third wait throws.
  layer->pop_ups_left = 2;
  EXPECT_THROW(RunResident(), StopFlow);
  const std::vector<std::string> expected = {
      "find 55",         "install 55 20 8 mode 3", "wait 180 mouse mode 3",
      "pop down mode 3", "wait 180 mouse mode 3",  "unload mode 3",
      "pop down mode 3", "wait 180 mouse mode 3",
  };
  EXPECT_EQ(layer->calls, expected);
  // A refused unload must not change the setting that keeps the program resident.
  EXPECT_EQ(g_settings.ResidentMode, -1);
}

TEST_F(ResidentFlowTest, EveryPopDownSetsTheTimeOutAgain) {
  auto layer = Start("@1 x");
  layer->pop_ups_left = 1;
  // Set after Start, which stores 10 seconds. The 3641 seconds wrap to 2 ticks.
  g_settings.TsrTimeout = 3641;
  EXPECT_THROW(RunResident(), StopFlow);
  ASSERT_GE(layer->calls.size(), 3u);
  // Index 2 is the first wait, as the search and the installation come before it.
  EXPECT_EQ(layer->calls[2], "wait 2 mouse mode 3");
}

TEST_F(ResidentFlowTest, EscAnsweredNoGoesBackToWaiting) {
  auto layer = Start("@1 Esc @1.5 N");
  layer->pop_ups_left = 1;
  EXPECT_THROW(RunResident(), StopFlow);
  // The list has no unload: N leaves the copy installed, yet the program still pops down instead
  // of returning to the patterns.
  const std::vector<std::string> expected = {"find 55", "install 55 20 8 mode 3",
                                             "wait 180 mouse mode 3", "pop down mode 3",
                                             "wait 180 mouse mode 3"};
  EXPECT_EQ(layer->calls, expected);
}

// Whole runs: what a resident headless run leaves behind.
struct ResidentRun {
  test::RunResult result;
  test::CellDump cells;
  bool settings_kept = false;
  std::string settings;  // the settings file afterwards
};

// Writes a settings file with the given time-out, runs the program in that directory and collects
// its exit status, the dumped screen and the settings file afterwards. An optional further switch
// goes last on the command line.
ResidentRun RunResidentProgram(const std::string& keys, int16_t tsr_timeout,
                               const std::string& extra = "") {
  std::string dir = test::ScratchDir();
  SettingsRecord record;
  record.TsrTimeout = tsr_timeout;
  SettingsBytes bytes = EncodeSettings(record);
  std::string original(bytes.begin(), bytes.end());
  test::WriteFile(dir + "/" + kSettingsFileName, original);
  // The limit of 100 is in virtual seconds and ends a run whose script would wait longer. The dump
  // name is relative, so the file lands in the scratch directory, where it is read back below.
  std::vector<std::string> args = {"--headless", "--keys",  keys,  "--dump-cells",
                                   "cells.txt",  "--limit", "100", "/T"};
  if (!extra.empty()) args.push_back(extra);
  ResidentRun run;
  run.result = test::RunGlimweft(args, dir);
  run.cells = test::ParseCellDump(test::ReadFile(dir + "/cells.txt"));
  run.settings = test::ReadFile(dir + "/" + kSettingsFileName);
  // Compared byte for byte with what was written, so even saving equal values in another form
  // would count as a change.
  run.settings_kept = run.settings == original;
  return run;
}

TEST(ResidentRunTest, HotKeyPopUpRunsThePatternsOnTheGraphicsScreen) {
  ResidentRun run = RunResidentProgram("@5 Alt-T @6 end", 10);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  // The run ends while popped up, so the dump shows graphics mode 18. The key at 5 s comes well
  // before the 10 second time-out could cause the pop-up.
  EXPECT_NE(run.cells.header.find("time 12:00:06.00 mode 18"), std::string::npos)
      << run.cells.header;
  EXPECT_TRUE(run.settings_kept);
}

TEST(ResidentRunTest, AnyKeyGivesTheScreenBackAndWaitsAgain) {
  // After the pop-down the screen is the start-up text screen, cleared, and
  // the F4 given while popped up is not saved.
  ResidentRun run = RunResidentProgram("@1 Alt-T @2 F4 @3 x @5 end", 10);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_NE(run.cells.header.find("time 12:00:05.00 mode 3"), std::string::npos)
      << run.cells.header;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.cells.Text(row), std::string(80, ' '));
  EXPECT_TRUE(run.settings_kept);
}

TEST(ResidentRunTest, IdleTimeOutPopsUpAgainAndAboveAnHourWraps) {
  // 3641 seconds wrap to 2 ticks: pop-ups at once, again and again.
  ResidentRun run = RunResidentProgram("@1 x @2 end", 3641);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  // The x at 1 s pops the program down, and two ticks later, about a tenth of a second at most, it
  // is up again. At 2 s the screen is therefore in mode 18.
  EXPECT_NE(run.cells.header.find("time 12:00:02.00 mode 18"), std::string::npos)
      << run.cells.header;
  EXPECT_TRUE(run.settings_kept);
}

TEST(ResidentRunTest, EscAnsweredYesUnloadsInTheStartUpMode) {
  ResidentRun run = RunResidentProgram("@1 Alt-T @2 Esc Y", 10);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  // Only the mode is checked, not the time, to show that unloading leaves the text screen in
  // place.
  EXPECT_NE(run.cells.header.find(" mode 3"), std::string::npos) << run.cells.header;
  EXPECT_TRUE(run.settings_kept);
}

// A stored time-out of 0 brings up the settings form; -32768 seconds wrap to
// 0 ticks, which is no time-out at all.
constexpr int16_t kNoTimeOut = -32768;

TEST(ResidentRunTest, NoTimeOutAndNoFurtherHotKeyEndsTheRun) {
  // -32768 times 18 is -589,824, exactly -9 times 65,536, so 16 bits hold 0. After the x no hot
  // key is left in the script and the q cannot end the wait, so the run ends at 2 s without going
  // on to 50 s.
  ResidentRun run = RunResidentProgram("@1 Alt-T @2 x @50 q", kNoTimeOut);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_NE(run.cells.header.find("time 12:00:02.00 mode 3"), std::string::npos)
      << run.cells.header;
}

TEST(ResidentRunTest, WaitingBeyondTheLimitEndsWithStatusThree) {
  // Here a hot key is still to come, so the wait is not hopeless, but 500 s lies beyond the limit
  // of 100 and the run ends with status 3.
  ResidentRun run = RunResidentProgram("@1 Alt-T @2 x @500 Alt-T", kNoTimeOut);
  EXPECT_EQ(run.result.status, 3);
  EXPECT_TRUE(run.settings_kept);
}

TEST_F(ResidentFlowTest, QuestionAnsweredYesGoesResident) {
  // The Y has no time and so is there from the start to answer the question. The hot key at 1 s
  // then works as in a run that asked nothing.
  ResidentRun run = RunResidentProgram("Y @1 Alt-T @2 end", 10, "/P");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_NE(run.cells.header.find("time 12:00:02.00 mode 18"), std::string::npos)
      << run.cells.header;
  EXPECT_TRUE(run.settings_kept);
}

TEST_F(ResidentFlowTest, DeclinedQuestionRunsOnceInTheForegroundAndSaves) {
  ResidentRun run = RunResidentProgram("N @1 x", 10, "/P");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  // The size is checked before the copy, since std::copy into the fixed-size record would write
  // past its end if the file were longer.
  ASSERT_EQ(run.settings.size(), kSettingsRecordSize);
  SettingsBytes bytes;
  std::copy(run.settings.begin(), run.settings.end(), bytes.begin());
  SettingsRecord saved = DecodeSettings(bytes);
  // Declining is stored as ResidentMode 0, so unlike the resident runs this one does change the
  // settings file, while the time-out stays as it was.
  EXPECT_EQ(saved.ResidentMode, 0);
  EXPECT_EQ(saved.TsrTimeout, 10);
}

}  // namespace
}  // namespace glw
