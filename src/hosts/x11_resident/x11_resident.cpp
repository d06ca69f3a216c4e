// The resident layer on an X11 desktop. Installing forks (the resident
// machinery's GoIntoBackground): the parent ends with status 0, so the
// shell carries on, and the child leaves the terminal and waits on the X
// connection (x11_watch.h). A pop-up hands the screen
// model to the display host, which shows it full-screen; a pop-down hides
// it again. The copy answers the installation query on its socket while it
// waits, and removes the socket whenever it ends. Its D-Bus connections are
// made in the waiting copy itself, after the fork.
#include "hosts/x11_resident/x11_resident.h"

#include <cstdlib>
#include <string>

#include "hosts/registry.h"
#include "hosts/resident_services/resident_process.h"
#include "hosts/resident_services/screensaver_bus.h"
#include "hosts/services/quit_signals.h"
#include "hosts/x11_resident/x11_watch.h"
#include "machine/host.h"
#include "machine/resident.h"

namespace glw::hosts::x11_resident {
namespace {

std::string DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display ? display : "";
}

class X11ResidentLayer : public DesktopResidentLayer {
 public:
  int16_t FindResidentCopy(int number) override {
    if (DisplayName().empty()) return 0;  // no desktop, so no copy on it
    return FindCopyOn(DisplayName(), number);
  }

  int16_t Install(int number, int16_t scan, int16_t mask) override {
    if (DisplayName().empty()) return machine::kCannotInstall;
    int16_t status = OpenX11Watch(watch_, scan, mask);
    if (status == machine::kHotKeyTaken) {
      return Refuse(status,
                    "resident mode refused: another program already holds Alt-T, "
                    "the hot key");
    }
    if (status == machine::kCannotInstall) {
      return Refuse(status, "resident mode needs an X11 display with XInput2, and DISPLAY=" +
                                DisplayName() + " is none");
    }
    if (status != 0) return status;
    std::string reason;
    watch_.listen_fd = OpenResidentSocket(DisplayName(), number, status, reason);
    if (watch_.listen_fd < 0) {
      CloseX11Watch(watch_);
      return Refuse(status, reason);
    }
    machine::TheHost().ResidentDetach();
    if (int error = GoIntoBackground(machine::g_resident.id, number); error != 0) {
      RemoveResidentSocket();
      CloseX11Watch(watch_);
      return static_cast<int16_t>(error);
    }
    // Its way out talks to the X server, which must not keep a signal from
    // ending it (a server stopped or hung).
    EndSoonAfterQuitSignal(0);
    OpenScreenSaverBus();
    watch_.answer = ResidentAnswer();
    return 0;
  }

  int16_t WaitForPopUp(uint16_t timeout_ticks, bool mouse_counts) override {
    int16_t reason = WaitForTrigger(watch_, timeout_ticks, mouse_counts);
    if (reason == kTriggerEndRequested) End();
    RememberDesktopFocus(watch_);
    StartFocusKeeper(watch_);
    AnnounceScreenSaverActive(true);
    ServeWhilePoppedUp(true, watch_.listen_fd);
    HoldServerSaver(watch_, true);
    machine::TheHost().ResidentPopUp();
    return reason;
  }

  void PopDown() override {
    machine::TheHost().ResidentPopDown();
    RestoreDesktopFocus(watch_);
    StopFocusKeeper(watch_);
    ServeWhilePoppedUp(false);
    HoldServerSaver(watch_, false);
    AnnounceScreenSaverActive(false);
  }

  int16_t Unload() override { End(); }

 private:
  // The desktop gets its keyboard back before the connection closes.
  [[noreturn]] void End() {
    if (watch_.display) PopDown();
    CloseScreenSaverBus();
    CloseX11Watch(watch_);
    RemoveResidentSocket();
    machine::ExitProgram(0);
  }

  X11Watch watch_;
};

}  // namespace

std::unique_ptr<machine::ResidentLayer> MakeX11ResidentLayer() {
  return std::make_unique<X11ResidentLayer>();
}

extern "C" const ResidentLayerCode glw_resident_layer_code_x11{.make = MakeX11ResidentLayer};

}  // namespace glw::hosts::x11_resident
