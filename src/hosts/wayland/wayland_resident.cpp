// The resident layer on Wayland. No program may grab a key there, so the
// copy has no hot key of its own: the desktop's own binding runs
// `glimweft --pop-up`, which asks the copy over its socket, and /T says so
// once. Idle time is the compositor's: an ext-idle-notify-v1 notification
// (else KDE's org_kde_kwin_idle timeout) made afresh at each wait, so the
// count starts again at every pop-down; compositors already withhold it
// while a program holds the idle-inhibit protocol (players, browsers). At
// the moment it says idle, the D-Bus inhibitors and logind's idle block are
// asked as on X11 (resident_services). Installing and the socket are the
// shared resident machinery; the wait sleeps on the compositor, the socket,
// the buses and the quit signals.
#include "hosts/wayland/wayland_resident.h"

#include <ext-idle-notify-v1-client-protocol.h>
#include <kde-idle-client-protocol.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "hosts/registry.h"
#include "hosts/resident_services/resident_process.h"
#include "hosts/resident_services/screensaver_bus.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/quit_signals.h"
#include "hosts/services/real_time_host.h"
#include "hosts/wayland/wayland_host.h"
#include "machine/host.h"
#include "machine/resident.h"

namespace glw::hosts::wayland {
namespace {

// A PC clock tick, 65536 / 1193182 seconds, in microseconds times 1000.
constexpr int64_t kTickNanos = 54'925'493;

const char kBindingLine[] =
    "Wayland lets no program take a hot key: bind one to glimweft --pop-up "
    "(sway: bindsym Mod1+t exec glimweft --pop-up)";

// The compositor's idle notification of one wait.
struct IdleWatch {
  ext_idle_notification_v1* notification = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout = nullptr;
  bool idle = false;
};

void Idled(IdleWatch& watch) {
  watch.idle = true;
}
void Resumed(IdleWatch& watch) {
  watch.idle = false;
}

const ext_idle_notification_v1_listener kNotificationListener = {
    .idled = [](void* data, ext_idle_notification_v1*) { Idled(*static_cast<IdleWatch*>(data)); },
    .resumed = [](void* data,
                  ext_idle_notification_v1*) { Resumed(*static_cast<IdleWatch*>(data)); }};
const org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {
    .idle = [](void* data, org_kde_kwin_idle_timeout*) { Idled(*static_cast<IdleWatch*>(data)); },
    .resumed = [](void* data,
                  org_kde_kwin_idle_timeout*) { Resumed(*static_cast<IdleWatch*>(data)); }};

class WaylandResidentLayer : public DesktopResidentLayer {
 public:
  int16_t FindResidentCopy(int number) override {
    WaylandHost* host = WaylandHost::Current();
    if (host == nullptr) return 0;
    return FindCopyOn(host->Display().Name(), number);
  }

  int16_t Install(int number, int16_t /*scan*/, int16_t /*mask*/) override {
    WaylandHost* host = WaylandHost::Current();
    if (host == nullptr || !host->Display().Connected()) {
      return Refuse(machine::kCannotInstall,
                    "resident mode on Wayland needs its compositor, which went");
    }
    int16_t status = 0;
    std::string reason;
    listen_fd_ = OpenResidentSocket(host->Display().Name(), number, status, reason);
    if (listen_fd_ < 0) return Refuse(status, reason);
    machine::WriteErrorLine(kBindingLine);
    machine::TheHost().ResidentDetach();
    host->Display().Flush();
    if (int error = GoIntoBackground(machine::g_resident.id, number); error != 0) {
      RemoveResidentSocket();
      ::close(listen_fd_);
      listen_fd_ = -1;
      return static_cast<int16_t>(error);
    }
    // Its way out talks to the compositor, which must not keep a signal
    // from ending it (a compositor stopped or hung).
    EndSoonAfterQuitSignal(0);
    OpenScreenSaverBus();
    return 0;
  }

  int16_t WaitForPopUp(uint16_t timeout_ticks, bool /*mouse_counts*/) override {
    WaylandHost* host = WaylandHost::Current();
    int16_t reason = Wait(*host, timeout_ticks);
    if (reason == kEndRequested) End();
    ServeWhilePoppedUp(true, listen_fd_);
    AnnounceScreenSaverActive(true);
    machine::TheHost().ResidentPopUp();
    return reason;
  }

  void PopDown() override {
    ServeWhilePoppedUp(false);
    machine::TheHost().ResidentPopDown();
    AnnounceScreenSaverActive(false);
  }

  int16_t Unload() override { End(); }

 private:
  static constexpr int16_t kEndRequested = 0;

  void StartIdleWatch(WaylandDisplay& display, uint16_t timeout_ticks) {
    StopIdleWatch();
    if (timeout_ticks == 0 || display.Seat() == nullptr) return;
    const auto timeout_ms =
        static_cast<uint32_t>((int64_t{timeout_ticks} * kTickNanos + 999'999) / 1'000'000);
    if (display.IdleNotifier() != nullptr) {
      idle_.notification = ext_idle_notifier_v1_get_idle_notification(display.IdleNotifier(),
                                                                      timeout_ms, display.Seat());
      ext_idle_notification_v1_add_listener(idle_.notification, &kNotificationListener, &idle_);
    } else if (display.KdeIdle() != nullptr) {
      idle_.kde_timeout =
          org_kde_kwin_idle_get_idle_timeout(display.KdeIdle(), display.Seat(), timeout_ms);
      org_kde_kwin_idle_timeout_add_listener(idle_.kde_timeout, &kKdeTimeoutListener, &idle_);
    }
    display.Flush();
  }

  void StopIdleWatch() {
    if (idle_.notification) ext_idle_notification_v1_destroy(idle_.notification);
    if (idle_.kde_timeout) org_kde_kwin_idle_timeout_release(idle_.kde_timeout);
    idle_ = IdleWatch{};
  }

  // The wait: the reason of the pop-up, or kEndRequested for a quit signal.
  int16_t Wait(WaylandHost& host, uint16_t timeout_ticks) {
    WaylandDisplay& display = host.Display();
    // A quit signal ends the resident copy through its normal way out.
    InstallQuitSignals();
    StartIdleWatch(display, timeout_ticks);
    const int64_t timeout_us = int64_t{timeout_ticks} * kTickNanos / 1000;
    int64_t look_again_us = -1;  // logind blocked idle: asked again then
    int64_t activity_seen_us = ScreenSaverBusState().simulated_activity_us;
    int16_t reason = kEndRequested;
    while (!QuitSignalArrived()) {
      ProcessScreenSaverBus();
      if (!display.ReadEvents()) host.DisplayLost();
      const ScreenSaverBusView bus = ScreenSaverBusState();
      if (bus.simulated_activity_us != activity_seen_us) {
        // SimulateUserActivity: the count starts again.
        activity_seen_us = bus.simulated_activity_us;
        StartIdleWatch(display, timeout_ticks);
      }
      const int64_t now = MonotonicMicros();
      if (idle_.idle && bus.inhibitors == 0 && !bus.other_saver_owns_name &&
          (look_again_us < 0 || now >= look_again_us)) {
        if (!LogindBlocksIdle()) {
          reason = machine::kPopUpIdle;
          break;
        }
        look_again_us = now + timeout_us;
      }
      if (!idle_.idle) look_again_us = -1;
      int64_t wake_us = idle_.idle ? look_again_us : -1;
      const int64_t bus_us = ScreenSaverBusDeadlineUs();
      if (bus_us >= 0 && (wake_us < 0 || bus_us < wake_us)) wake_us = bus_us;
      int timeout_ms = -1;
      if (wake_us >= 0) {
        timeout_ms = static_cast<int>((std::max<int64_t>(0, wake_us - now) + 999) / 1000);
      }
      display.Flush();
      pollfd fds[5] = {
          {display.Fd(), POLLIN, 0}, {QuitSignalFd(), POLLIN, 0}, {listen_fd_, POLLIN, 0}};
      const int count = 3 + ScreenSaverBusPollFds(fds + 3, 2);
      const int ready = ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
      if (ready < 0 && errno != EINTR) break;
      if (QuitSignalArrived()) break;
      if ((fds[2].revents & POLLIN) &&
          AnswerResidentQuery(listen_fd_, ResidentAnswer()) == ResidentRequest::kPopUp) {
        reason = machine::kPopUpHotKey;  // the desktop's binding stands in for the hot key
        break;
      }
      if (fds[0].revents & (POLLHUP | POLLERR)) host.DisplayLost();
    }
    StopIdleWatch();
    display.Flush();
    return reason;
  }

  // The desktop gets its keyboard back before the connection closes.
  [[noreturn]] void End() {
    if (WaylandHost* host = WaylandHost::Current()) {
      ServeWhilePoppedUp(false);
      host->ResidentPopDown();
    }
    StopIdleWatch();
    CloseScreenSaverBus();
    RemoveResidentSocket();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    machine::ExitProgram(0);
  }

  int listen_fd_ = -1;
  IdleWatch idle_;
};

}  // namespace

std::unique_ptr<machine::ResidentLayer> MakeWaylandResidentLayer() {
  return std::make_unique<WaylandResidentLayer>();
}

extern "C" const ResidentLayerCode glw_resident_layer_code_wayland{.make =
                                                                       MakeWaylandResidentLayer};

}  // namespace glw::hosts::wayland
