// The resident layer on an X11 desktop. Installing forks: the parent ends
// with status 0, so the shell carries on, and the child leaves the terminal
// and waits on the X connection (x11_watch.h). A pop-up hands the screen
// model to the display backend, which shows it full-screen; a pop-down hides
// it again. The copy answers the installation query on its socket while it
// waits, and removes the socket whenever it ends. Its D-Bus connections are
// made in the waiting copy itself, after the fork.
#include "hosts/x11_resident/x11_resident.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/registry.h"
#include "hosts/resident_services/resident_process.h"
#include "hosts/resident_services/resident_socket.h"
#include "hosts/resident_services/screensaver_bus.h"
#include "hosts/services/quit_signals.h"
#include "hosts/services/real_time_backend.h"
#include "hosts/x11_resident/x11_watch.h"
#include "machine/backend.h"
#include "machine/resident.h"

namespace glw {
namespace {

// The socket's path for the farewell, which may run inside Xlib's handler
// for a lost server and so must not allocate.
char g_socket_path[256] = {};

void RemoveSocket() {
  if (g_socket_path[0] != '\0') ::unlink(g_socket_path);
  g_socket_path[0] = '\0';
}

std::string DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display ? display : "";
}

// The descriptors beyond the standard three that the program was started
// with: a caller's pipe (`x=$(glimweft /T)`), a shell's or a supervisor's
// spare ones. Read before main, when nothing of ours is open yet.
std::vector<int> OpenDescriptors() {
  std::vector<int> found;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return found;
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) found.push_back(fd);
  }
  ::closedir(dir);
  return found;
}
const std::vector<int> g_inherited_fds = OpenDescriptors();

// The standard streams go to /dev/null: the terminal is the shell's now.
// The inherited descriptors are closed, as a daemon closes them: whoever
// waits for their other end to close (a shell reading the command's output)
// would otherwise wait as long as the copy stays resident.
void LeaveTerminal() {
  ::setsid();
  for (int fd : g_inherited_fds) ::close(fd);
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  if (null > 2) ::close(null);
}

// While popped up, the copy's own wait does not run: the window host's
// sleep serves the buses, so that a call (a player's Inhibit as the next
// film starts) is answered at once, not carried out unanswered at the
// pop-down.
std::array<int, 2> g_bus_fds_watched = {-1, -1};
void ServeBusWhilePoppedUp(bool on);
void OnBusReady(void*) {
  ProcessScreenSaverBus();
  ServeBusWhilePoppedUp(true);  // a bus that went away is no longer watched
}
void ServeBusWhilePoppedUp(bool on) {
  for (int& fd : g_bus_fds_watched) {
    if (fd >= 0) platform::StopWatching(fd);
    fd = -1;
  }
  if (!on) return;
  pollfd fds[2];
  const int count = ScreenSaverBusPollFds(fds, 2);
  for (int i = 0; i < count; ++i) {
    g_bus_fds_watched[static_cast<size_t>(i)] = fds[i].fd;
    platform::WatchWhileWaiting(fds[i].fd, OnBusReady, nullptr);
  }
}

class X11ResidentLayer : public ResidentLayer {
 public:
  int16_t FindResidentCopy(int number) override {
    if (DisplayName().empty()) return 0;  // no desktop, so no copy on it
    std::string path, reason;
    int error = 0;
    if (!ResidentSocketPath(DisplayName(), number, path, error, reason)) {
      return Refuse(static_cast<int16_t>(error), reason);
    }
    int16_t status = QueryResidentSocket(path, reason);
    return status == 0 || status == 1 ? status : Refuse(status, reason);
  }

  int16_t Install(int number, int16_t scan, int16_t mask) override {
    if (DisplayName().empty()) return kCannotInstall;
    int16_t status = OpenX11Watch(watch_, scan, mask);
    if (status == kHotKeyTaken) {
      return Refuse(status,
                    "resident mode refused: another program already holds Alt-T, "
                    "the hot key");
    }
    if (status == kCannotInstall) {
      return Refuse(status, "resident mode needs an X11 display with XInput2, and DISPLAY=" +
                                DisplayName() + " is none");
    }
    if (status != 0) return status;
    std::string path, reason;
    int error = 0;
    if (!ResidentSocketPath(DisplayName(), number, path, error, reason) ||
        (watch_.listen_fd = ListenResidentSocket(path, error, reason)) < 0) {
      CloseX11Watch(watch_);
      return Refuse(static_cast<int16_t>(error), reason);
    }
    std::snprintf(g_socket_path, sizeof g_socket_path, "%s", path.c_str());
    // Whichever way the copy ends at once (its server gone, with or without
    // a pop-up's window; a second signal), the socket goes with it.
    platform::SetQuitSignalLastWords(RemoveSocket);

    platform::TheBackend().ResidentDetach();
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
      error = errno;
      RemoveSocket();
      CloseX11Watch(watch_);
      return static_cast<int16_t>(error);
    }
    // The parent's part ends here, without tidying anything the child goes
    // on using.
    if (child > 0) ::_exit(0);
    LeaveTerminal();
    // Its way out talks to the X server, which must not keep a signal from
    // ending it (a server stopped or hung).
    platform::EndSoonAfterQuitSignal(0);
    OpenScreenSaverBus();
    watch_.answer =
        g_resident.id + " " + std::to_string(number) + " " + std::to_string(::getpid()) + "\n";
    return 0;
  }

  int16_t WaitForPopUp(uint16_t timeout_ticks, bool mouse_counts) override {
    int16_t reason = WaitForTrigger(watch_, timeout_ticks, mouse_counts);
    if (reason == kTriggerEndRequested) End();
    RememberDesktopFocus(watch_);
    StartFocusKeeper(watch_);
    AnnounceScreenSaverActive(true);
    ServeBusWhilePoppedUp(true);
    HoldServerSaver(watch_, true);
    platform::TheBackend().ResidentPopUp();
    return reason;
  }

  void PopDown() override {
    platform::TheBackend().ResidentPopDown();
    RestoreDesktopFocus(watch_);
    StopFocusKeeper(watch_);
    ServeBusWhilePoppedUp(false);
    HoldServerSaver(watch_, false);
    AnnounceScreenSaverActive(false);
  }

  int16_t Unload() override { End(); }

  std::string RefusalReason() const override { return refusal_; }

 private:
  // The flow tells the shell the reason instead of the bare status.
  int16_t Refuse(int16_t status, const std::string& reason) {
    refusal_ = reason;
    return status;
  }

  // The desktop gets its keyboard back before the connection closes.
  [[noreturn]] void End() {
    if (watch_.display) PopDown();
    CloseScreenSaverBus();
    CloseX11Watch(watch_);
    RemoveSocket();
    platform::ExitProgram(0);
  }

  X11Watch watch_;
  std::string refusal_;
};

}  // namespace

std::unique_ptr<ResidentLayer> MakeX11ResidentLayer() {
  return std::make_unique<X11ResidentLayer>();
}

namespace platform {
extern const ResidentLayerEntry kResidentLayer_x11{
    .name = "x11",
    .make = MakeX11ResidentLayer,
    .serves_here = [] { return !WaylandSession(); },
    .not_here = "resident mode on a Wayland session needs the Wayland layer: through Xwayland the "
                "copy would see only the X11 programs' keys",
    .pop_up = [](int number) { return AskResidentCopyToPopUp(DisplayName(), number); }};
}  // namespace platform

}  // namespace glw
