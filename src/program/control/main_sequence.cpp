/*
 * Runs the program from command tail to exit status. RunProgram stores the normalised command line
 * first, because the option checks and SetUpDisplay read it from g_shared. It then either prints
 * the usage or goes through StartUp to the resident mode or the screen saver. RunInForeignWindow
 * is a shorter path without menus or saving. The steps pass their results through g_shared and
 * g_settings, whose flags are set to -1 for true.
 */
#include "program/control/main_sequence.h"

#include <optional>
#include <string>

#include "common/numbers.h"
#include "common/text.h"
#include "machine/clock.h"
#include "machine/host.h"
#include "machine/random.h"
#include "machine/resident.h"
#include "machine/screen.h"
#include "machine/video.h"
#include "program/control/options_menu.h"
#include "program/control/resident_flow.h"
#include "program/control/run_loop.h"
#include "program/control/settings.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"

namespace glw {

SharedState g_shared;

const std::array<const char*, 15> kUsageLines = {
    " ",
    " ",
    "Generates pseudo-random [ color ] patterns for screen saving.",
    " ",
    "Usage: GLIMWEFT [ /S ] [ /T ] [ /B ]",
    " ",
    "Options:",
    "  /S  - Setup mode - present menu of setup options and save them.",
    "  /T  - TSR mode - go memory resident and wait for alt-T or keyboard timeout.",
    "        NOTE: Once the TSR is installed, and has popped up and is running,",
    "              press any key to continue working, or <Esc> to remove it.",
    "  /B  - Black/White mode - avoid graphics.",
    " ",
    "Typical command to install GLIMWEFT(tm):  GLIMWEFT /S /T",
    " ",
};

namespace {

// A plain substring search: "/S" is also found in "/SX". The option must be given in upper case,
// as the stored command line is.
bool HasOption(const char* option) {
  return g_shared.CommandLine.find(option) != std::string::npos;
}

// Drops leading spaces and everything from the first carriage return on: "  /s /t\r" becomes "/S
// /T". A blank tail gives an empty string.
std::string CommandLineOf(std::string_view tail) {
  size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  tail.remove_prefix(start);
  tail = tail.substr(0, tail.find('\r'));
  return UpperCase(tail);
}

// The MonitorType that "/MONTYPE=" forces, when the option starts within the
// first ten characters of the command line.
std::optional<int16_t> ForcedMonitorType() {
  // The position counts from 0, so 9 is the last one accepted.
  size_t at = g_shared.CommandLine.find("/MONTYPE=");
  if (at == std::string::npos || at + 1 > 10) return std::nullopt;
  // Skips the 9 characters of the option and reads at most two: "/MONTYPE=10" gives 10. With
  // nothing after the equals sign, substr returns empty text.
  return RoundHalfEven(TextToNumber(g_shared.CommandLine.substr(at + 9, 2)));
}

}  // namespace

void SetUpDisplay() {
  SharedState& s = g_shared;
  std::optional<int16_t> forced = ForcedMonitorType();
  // "/B" wins over a forced type, and the host is asked only when neither is given.
  if (HasOption("/B")) {
    s.MonitorType = 1;
  } else if (forced) {
    s.MonitorType = *forced;
  } else {
    s.MonitorType = static_cast<int16_t>(machine::DetectMonitor());
  }
  int t = s.MonitorType;
  s.ColorDisplay = machine::ColorMonitorType(t) ? -1 : 0;
  machine::TheHost().MonitorTypeChosen(t);
  int mode = 0, rows = 0;
  machine::GetVMode(mode, rows);
  // Taken before EnterGraphicsScreen, which would replace the starting mode with 18.
  s.StartVideoMode = static_cast<int16_t>(mode);
  if (t == 7) {
    s.VgaGraphics = -1;
    s.ScreenWidth = 640;
    s.ScreenHeight = 480;
    s.PatternHeight = 480;
    s.PatternVideoMode = 18;
    machine::EnterGraphicsScreen();
  } else {
    s.VgaGraphics = 0;
    s.PatternVideoMode = s.StartVideoMode;
  }
  // Read again because the graphics screen has 30 rows, which leaves 26 for patterns; a 25-row
  // text screen leaves 21.
  machine::GetVMode(mode, rows);
  s.ScreenRows = static_cast<int16_t>(rows);
  s.PatternRows = static_cast<int16_t>(rows - 4);
}

// Needs CommandLine and SetupMode set beforehand. A quit from the form or the menu returns before
// SaveSettings and the colour choice.
void StartUp() {
  SetUpDisplay();
  if (LoadSettings() == SettingsLoad::kFormNeeded) SettingsForm();
  if (g_shared.QuitRequested) return;
  if (g_shared.SetupMode) {
    OptionsMenu();
    if (g_shared.QuitRequested) return;
    SaveSettings();
  }
  ChooseColors(4, g_settings.MenuForeground, g_settings.MenuBackground);
}

// Normalises the tail as RunProgram does, so a caller asking before the run gets the same answer.
bool CommandTailHas(std::string_view command_tail, std::string_view option) {
  return CommandLineOf(command_tail).find(option) != std::string::npos;
}

int RunProgram(std::string_view command_tail) {
  machine::SeedRandom(machine::ClockSeconds());
  g_shared.QuitRequested = 0;
  // The usage path skips SetUpDisplay, yet the final SetCursor needs a row count.
  g_shared.ScreenRows = 25;
  g_shared.CommandLine = CommandLineOf(command_tail);
  int status = 0;
  if (HasOption("/?")) {
    for (const char* line : kUsageLines) {
      machine::WriteText(line, true);
      machine::TheHost().ShellLine(line);
    }
    g_shared.QuitRequested = -1;
  } else {
    if (HasOption("/S")) g_shared.SetupMode = -1;
    StartUp();
    if (!g_shared.QuitRequested) {
      // Set after StartUp has loaded the settings, so "/T" turns resident mode on whatever they
      // hold; without it their own value decides.
      if (HasOption("/T")) g_settings.ResidentMode = -1;
      if (HasOption("/P")) g_shared.ConfirmResident = -1;
      if (g_settings.ResidentMode) {
        status = RunResident();
      } else {
        RunScreenSaver();
        SaveSettings();
        ExitWipe();
      }
    }
  }
  // Reached after a quit too; with 25 rows the cursor goes to row 24.
  machine::SetCursor(g_shared.ScreenRows - 1, 1);
  return status;
}

int RunInForeignWindow() {
  machine::SeedRandom(machine::ClockSeconds());
  // Follows SeedRandom because it alters the seed already there: only the low 24 bits can change,
  // and a variation of 0 changes nothing.
  machine::g_random.RandomSeed ^= machine::TheHost().SeedVariation() & 0xFFFFFFu;
  g_shared.QuitRequested = 0;
  g_drawing.KeysRead = false;
  SetUpDisplay();
  LoadSettingsQuietly();
  ChooseColors(4, g_settings.MenuForeground, g_settings.MenuBackground);
  RunScreenSaver();
  return 0;
}

// Gives the next run fresh globals and makes it ask the host for the monitor again. The screen
// model is left as it stands.
void ResetProgramState() {
  g_shared = SharedState{};
  g_settings = SettingsRecord{};
  g_kept_settings = KeptSettings{};
  g_settings_place = SettingsPlace{};
  machine::g_random = machine::RandomState{};
  g_colors = ColorState{};
  g_drawing = DrawingState{};
  g_run_loop = RunLoopState{};
  machine::ResetDetectedMonitor();
  ResetPatternStates();
  machine::ResetResidentState();
}

}  // namespace glw
