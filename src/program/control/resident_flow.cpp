// The resident flow. Before installing: ask the layer whether a copy is
// already resident, and with "/P" ask the user. Then the cycle: back to the
// start-up text mode, pop down (the first time: install) and wait, switch to
// the patterns' mode at the pop-up, run the screen saver, and on Esc ask
// whether to unload. Settings are never saved while resident.
#include "program/control/resident_flow.h"

#include <string>

#include "common/text.h"
#include "machine/host.h"
#include "machine/resident.h"
#include "machine/screen.h"
#include "program/control/run_loop.h"
#include "program/control/settings.h"
#include "program/display/drawing_state.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"
#include "program/ui/keys.h"
#include "program/ui/message_box.h"

namespace glw {
namespace {

constexpr int16_t kAlreadyResident = 1;
constexpr int16_t kNoDisplayForResident = 4;

// A line for the screen and for the shell the program was started from.
void ReportLine(const std::string& line) {
  machine::WriteText(line, true);
  machine::TheHost().ShellLine(line);
}

std::string StatusLine(const char* prefix, int16_t status) {
  return prefix + SignedText(status) + " ";
}

// An operation that could not install: its status line on the screen, and
// for the shell one line that names the cause where the layer knows it
// (resident mode refused here), else the status line. Returns the exit
// status.
int ReportInstallFailure(const char* prefix, int16_t status) {
  std::string reason = machine::ResidentRefusalReason();
  if (reason.empty() && status == kNoDisplayForResident) {
    reason = "GLIMWEFT(tm) resident mode needs an X11 display.";
  }
  const std::string line = StatusLine(prefix, status);
  machine::WriteText(line, true);
  if (reason.empty()) {
    machine::TheHost().ShellLine(line);
    return kResidentFailed;
  }
  machine::WriteErrorLine(reason);
  return kResidentRefused;
}

constexpr int kYes = 1, kNo = 2;

int Ask(const std::string& message, int mode) {
  int answer = 0;
  ChooseColors(0, g_settings.MenuForeground, g_settings.MenuBackground);
  AskYesNo(message, mode, answer);
  return answer;
}

void SwitchVideoMode(int16_t mode) {
  if (g_shared.StartVideoMode != g_shared.PatternVideoMode) machine::SrSetVideoMode(mode);
}

}  // namespace

std::string GoResidentQuestion(int16_t tsr_timeout) {
  return std::string("GLIMWEFT(tm) becoming memory resident.  Use") +
         "|alt-T to activate.  Or, GLIMWEFT(tm) will" + "|activate automatically after" +
         SignedText(tsr_timeout) + " seconds" + "|(" +
         SingleText(static_cast<float>(tsr_timeout) / 60.0f) + " minutes ) of inactivity." +
         "||OK to go memory resident now?";
}

int IdleTimeoutTicks(int16_t tsr_timeout) {
  return static_cast<int16_t>(static_cast<uint16_t>(tsr_timeout * 18));
}

int RunResident() {
  int16_t status = 0;
  machine::SrSetId(kResidentId, kResidentIdNumber, status);
  if (status == kAlreadyResident) {
    ReportLine("*** GLIMWEFT(tm) already installed.");
    return 0;
  }
  if (status != 0) return ReportInstallFailure("*** SrSetId Error ", status);
  machine::SrSetSwapFile("", status);
  machine::SrEnableMouse();
  if (g_shared.ConfirmResident && Ask(GoResidentQuestion(g_settings.TsrTimeout), 2) != kYes) {
    g_settings.ResidentMode = 0;
    RunScreenSaver();
    SaveSettings();
    ExitWipe();
    return 0;
  }
  bool installed = false;
  for (;;) {
    SwitchVideoMode(g_shared.StartVideoMode);
    machine::SrSetTimeout(IdleTimeoutTicks(g_settings.TsrTimeout));
    int16_t scan = kHotKeyScan, mask = kHotKeyShift;
    machine::SrPopDown(scan, mask, status);
    // A later pop-up with a non-zero status was forced while the machine was
    // busy; the screen saver runs all the same.
    if (status != 0 && !installed) return ReportInstallFailure("*** SrPopDown Error ", status);
    installed = true;
    SwitchVideoMode(g_shared.PatternVideoMode);
    RunScreenSaver();
    if (g_shared.LastKey == key::kEsc &&
        Ask("Are you SURE you want to unload|GLIMWEFT(tm) now, that it is|the last program "
            "loaded, etc?",
            2) == kNo) {
      g_shared.LastKey = 0;
    }
    if (g_shared.LastKey != key::kEsc && g_shared.QuitRequested == 0) continue;
    ExitWipe();
    SwitchVideoMode(g_shared.StartVideoMode);
    machine::SrUnload(status);
    // Still here: the layer refused (status 7); the program goes back to
    // waiting and can be unloaded at a later pop-up.
    Ask("GLIMWEFT(tm) cannot be removed now.", 1);
  }
}

}  // namespace glw
