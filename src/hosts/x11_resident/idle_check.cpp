#include "hosts/x11_resident/idle_check.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <string>

#include "hosts/resident_services/screensaver_bus.h"
#include "hosts/services/host_clock.h"
#include "hosts/x11_resident/x11_watch.h"

namespace glw::hosts::x11_resident {
namespace {

// Our raw key events reach us a little after the server noted them.
constexpr int64_t kSameKeySlackUs = 100'000;

// How often an inhibition that nobody announces the end of (the server's
// saver switched off or held off, logind's block) is looked at again.
constexpr int64_t kUnannouncedLookUs = 1'000'000;
// Past the server's own time-out by this much, a saver still off is held off.
constexpr unsigned long kHeldOffSlackMs = 1'000;

// The X server's saver is switched off (xset s off), or held off by a
// client (XScreenSaverSuspend, as SDL and mpv do). A hold shows only once
// the server's own time-out has passed: the idle time is beyond it and the
// saver still off.
bool ServerSaverDisabled(X11Watch& watch) {
  if (!watch.server_saver) return false;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return false;
  bool disabled = false;
  if (XScreenSaverQueryInfo(watch.display, DefaultRootWindow(watch.display), info)) {
    int timeout_s = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(watch.display, &timeout_s, &interval, &blanking, &exposures);
    const bool held_off =
        info->state == ScreenSaverOff && timeout_s > 0 &&
        info->idle >= static_cast<unsigned long>(timeout_s) * 1000 + kHeldOffSlackMs;
    disabled = info->state == ScreenSaverDisabled || held_off;
  }
  XFree(info);
  return disabled;
}

// The SYNC counter of the core keyboard's idle time, or 0.
XSyncCounter KeyboardIdleCounter(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XSyncQueryExtension(display, &event_base, &error_base) ||
      !XSyncInitialize(display, &major, &minor)) {
    return 0;
  }
  int keyboard = -1, count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
  for (int i = 0; i < count && keyboard < 0; ++i) {
    if (devices[i].use == XIMasterKeyboard) keyboard = devices[i].deviceid;
  }
  XIFreeDeviceInfo(devices);
  if (keyboard < 0) return 0;
  std::string name = "DEVICEIDLETIME " + std::to_string(keyboard);
  XSyncCounter found = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  for (int i = 0; i < count; ++i) {
    if (name == counters[i].name) found = counters[i].counter;
  }
  if (counters) XSyncFreeSystemCounterList(counters);
  return found;
}

// Microseconds since the server last touched the keyboard's time, or -1.
int64_t KeyboardIdleUs(X11Watch& watch) {
  XSyncValue value;
  if (watch.keyboard_idle_counter == 0 ||
      !XSyncQueryCounter(watch.display, watch.keyboard_idle_counter, &value)) {
    return -1;
  }
  int64_t ms = (static_cast<int64_t>(XSyncValueHigh32(value)) << 32) |
               static_cast<uint32_t>(XSyncValueLow32(value));
  return ms * 1000;
}

}  // namespace

void OpenIdleCheck(X11Watch& watch) {
  int event_base = 0, error_base = 0;
  watch.server_saver = XScreenSaverQueryExtension(watch.display, &event_base, &error_base);
  watch.keyboard_idle_counter = KeyboardIdleCounter(watch.display);
}

IdleStep NextIdleStep(X11Watch& watch, uint16_t timeout_ticks) {
  if (timeout_ticks == 0) return {};
  ScreenSaverBusView bus = ScreenSaverBusState();
  watch.last_activity_us = std::max(watch.last_activity_us, bus.simulated_activity_us);
  if (bus.inhibitors > 0 || bus.other_saver_owns_name) return {};
  int64_t now = MonotonicMicros();
  int64_t deadline =
      std::max(TickDeadline(watch.last_activity_us, timeout_ticks), watch.next_idle_check_us);
  if (now < deadline) return {.wake_us = deadline};

  if (ServerSaverDisabled(watch) || LogindBlocksIdle()) {
    // Looked at again soon, so that the pop-up follows the end of the
    // inhibition as closely as it does a D-Bus inhibitor's.
    watch.next_idle_check_us = std::min(TickDeadline(now, timeout_ticks), now + kUnannouncedLookUs);
    return {.wake_us = watch.next_idle_check_us};
  }
  int64_t keyboard_idle_us = KeyboardIdleUs(watch);
  int64_t reset_us = now - keyboard_idle_us;
  if (keyboard_idle_us >= 0 && reset_us > watch.last_activity_us + kSameKeySlackUs) {
    watch.last_activity_us = reset_us;
    deadline = TickDeadline(reset_us, timeout_ticks);
    if (now < deadline) return {.wake_us = deadline};
  }
  return {.pop_up = true};
}

}  // namespace glw::hosts::x11_resident
