// The X11 side of waiting. Activity is read from XInput2 raw events, which
// the server sends to root-window listeners whatever the grabs, so the
// idle count sees every key press and release on the display (and button
// events when mouse activity counts). Pointer motion counts then too: a
// user who reads, moving the pointer now and then, is not idle. It is read
// by looking at the pointer once a second rather than from raw motion
// events, which not every pointing device sends (a tablet's absolute
// motion, a remote desktop's, XTEST's) and which would wake the wait for
// every pixel.
// The hot key is a passive grab, so its keystroke reaches no other program.
// Between events the process sleeps in poll() on the X connection, the
// query socket, the D-Bus connections and the quit signals, with the idle
// deadline as its only timer.
#include "hosts/x11_resident/x11_watch.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "hosts/resident_services/resident_socket.h"
#include "hosts/resident_services/screensaver_bus.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "hosts/x11_resident/idle_check.h"
#include "machine/clock.h"
#include "machine/resident.h"

namespace glw::hosts::x11_resident {
namespace {

bool g_grab_refused = false;

// How often the pointer is looked at while waiting, and how far it may
// stray between two looks without counting as activity (a desk knocked).
constexpr int64_t kPointerLookUs = 1'000'000;
constexpr int kPointerSlackPixels = 10;

// The X keysym of a letter or digit key's PC scan code.
KeySym KeySymOfScan(int scan_code) {
  char key = KeyOfScanCode(scan_code);
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
  if (key >= '0' && key <= '9') return XK_0 + (key - '0');
  return NoSymbol;
}

// The modifier bit that a key (Alt, Num Lock) sets on this server.
unsigned ModifierOf(Display* display, KeySym symbol, unsigned fallback) {
  KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) return fallback;
  unsigned mask = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      if (map->modifiermap[modifier * map->max_keypermod + k] == code) mask = 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask ? mask : fallback;
}

std::array<unsigned, 4> LockCombinations(unsigned num_lock) {
  return {0u, LockMask, num_lock, LockMask | num_lock};
}

int NoteGrabError(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) g_grab_refused = true;
  return 0;
}

int ServerGone(Display*) {
  SayLastWords();
  ::_exit(0);
}

}  // namespace

void WatchActivity(X11Watch& watch, bool on, bool mouse_counts) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    if (mouse_counts) {
      XISetMask(bits, XI_RawButtonPress);
      XISetMask(bits, XI_RawButtonRelease);
    }
  }
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(watch.display, DefaultRootWindow(watch.display), &mask, 1);
  XFlush(watch.display);
}

namespace {

// One event; true when it is the hot key.
bool TakeEvent(X11Watch& watch, const XEvent& event, bool mouse_counts) {
  if (event.type == KeyPress && watch.hot_keycode != 0 &&
      static_cast<int>(event.xkey.keycode) == watch.hot_keycode) {
    return true;
  }
  if (event.type != GenericEvent || event.xcookie.extension != watch.xi_opcode) return false;
  int type = event.xcookie.evtype;
  bool key = type == XI_RawKeyPress || type == XI_RawKeyRelease;
  bool button = type == XI_RawButtonPress || type == XI_RawButtonRelease;
  if (key || (button && mouse_counts)) {
    watch.last_activity_us = MonotonicMicros();
    ++watch.activity_events;
  }
  return false;
}

// The pointer moved beyond the slack since it was last taken as resting:
// activity. A pointer on another screen of the display is left as it was.
void LookAtPointer(X11Watch& watch, int64_t now_us) {
  watch.next_pointer_look_us = now_us + kPointerLookUs;
  Window root = None, child = None;
  int x = 0, y = 0, window_x = 0, window_y = 0;
  unsigned buttons = 0;
  if (!XQueryPointer(watch.display, DefaultRootWindow(watch.display), &root, &child, &x, &y,
                     &window_x, &window_y, &buttons)) {
    return;
  }
  const bool moved = std::abs(x - watch.pointer_x) > kPointerSlackPixels ||
                     std::abs(y - watch.pointer_y) > kPointerSlackPixels;
  if (watch.pointer_seen && moved) {
    watch.last_activity_us = now_us;
    ++watch.activity_events;
  }
  if (!watch.pointer_seen || moved) {
    watch.pointer_x = x;
    watch.pointer_y = y;
  }
  watch.pointer_seen = true;
}

}  // namespace

int64_t TickDeadline(int64_t from_us, uint16_t count) {
  return machine::TickBoundaryMicros(machine::NextTickAfter(from_us) + count - 1);
}

int16_t OpenX11Watch(X11Watch& watch, int16_t scan, int16_t mask) {
  watch = X11Watch{};
  IgnoreBrokenPipes();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return machine::kCannotInstall;
  int event_base = 0, error_base = 0, major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &watch.xi_opcode, &event_base, &error_base) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return machine::kCannotInstall;
  }
  watch.display = display;
  XSetIOErrorHandler(ServerGone);
  KeySym symbol = KeySymOfScan(scan);
  if (symbol != NoSymbol) watch.hot_keycode = XKeysymToKeycode(display, symbol);
  if (watch.hot_keycode != 0) {
    unsigned modifiers = 0;
    if (mask & 3) modifiers |= ShiftMask;
    if (mask & 4) modifiers |= ControlMask;
    if (mask & 8) modifiers |= ModifierOf(display, XK_Alt_L, Mod1Mask);
    watch.hot_modifiers = modifiers;
    watch.num_lock_mask = ModifierOf(display, XK_Num_Lock, Mod2Mask);
    g_grab_refused = false;
    XSync(display, False);
    auto previous = XSetErrorHandler(NoteGrabError);
    Window root = DefaultRootWindow(display);
    for (unsigned locks : LockCombinations(watch.num_lock_mask)) {
      XGrabKey(display, watch.hot_keycode, modifiers | locks, root, False, GrabModeAsync,
               GrabModeAsync);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_grab_refused) {
      CloseX11Watch(watch);
      return machine::kHotKeyTaken;
    }
  }
  OpenIdleCheck(watch);
  watch.last_activity_us = MonotonicMicros();
  return 0;
}

void TakeX11Events(X11Watch& watch, bool mouse_counts) {
  while (XPending(watch.display) > 0) {
    XEvent event;
    XNextEvent(watch.display, &event);
    TakeEvent(watch, event, mouse_counts);
  }
}

int16_t WaitForTrigger(X11Watch& watch, uint16_t timeout_ticks, bool mouse_counts) {
  // A quit signal ends the resident copy through its normal way out.
  InstallQuitSignals();
  WatchActivity(watch, true, mouse_counts);
  // What happened while popped up is the program's, not the desktop's.
  TakeX11Events(watch, mouse_counts);
  watch.last_activity_us = MonotonicMicros();
  watch.next_idle_check_us = 0;
  // Where the pointer rests now; it is looked at while there is a time-out.
  const bool look_at_pointer = mouse_counts && timeout_ticks > 0;
  watch.pointer_seen = false;
  if (look_at_pointer) LookAtPointer(watch, watch.last_activity_us);
  int16_t reason = kTriggerEndRequested;
  for (bool waiting = !QuitSignalArrived(); waiting;) {
    ProcessScreenSaverBus();
    while (waiting && XPending(watch.display) > 0) {
      XEvent event;
      XNextEvent(watch.display, &event);
      if (TakeEvent(watch, event, mouse_counts)) {
        reason = machine::kPopUpHotKey;
        waiting = false;
      }
    }
    if (!waiting) break;
    if (look_at_pointer && MonotonicMicros() >= watch.next_pointer_look_us) {
      LookAtPointer(watch, MonotonicMicros());
    }
    IdleStep idle = NextIdleStep(watch, timeout_ticks);
    if (idle.pop_up) {
      reason = machine::kPopUpIdle;
      break;
    }
    int64_t wake_us = idle.wake_us;
    if (look_at_pointer && (wake_us < 0 || watch.next_pointer_look_us < wake_us)) {
      wake_us = watch.next_pointer_look_us;
    }
    int64_t bus_us = ScreenSaverBusDeadlineUs();
    if (bus_us >= 0 && (wake_us < 0 || bus_us < wake_us)) wake_us = bus_us;
    int timeout_ms = -1;
    if (wake_us >= 0) {
      int64_t left_us = std::max<int64_t>(0, wake_us - MonotonicMicros());
      timeout_ms = static_cast<int>((left_us + 999) / 1000);
    }
    pollfd fds[5] = {{ConnectionNumber(watch.display), POLLIN, 0},
                     {QuitSignalFd(), POLLIN, 0},
                     {watch.listen_fd, POLLIN, 0}};
    int count = 3 + ScreenSaverBusPollFds(fds + 3, 2);
    int ready = ::poll(fds, count, timeout_ms);
    if (ready < 0 && errno != EINTR) break;
    if (QuitSignalArrived()) break;
    // glimweft --pop-up stands in for the hot key.
    if ((fds[2].revents & POLLIN) &&
        AnswerResidentQuery(watch.listen_fd, watch.answer) == ResidentRequest::kPopUp) {
      reason = machine::kPopUpHotKey;
      break;
    }
    // A hang-up is read by Xlib, whose handler then ends the process.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
      XEventsQueued(watch.display, QueuedAfterReading);
  }
  if (reason == machine::kPopUpHotKey) {
    // The grab that the hot key started would keep the keyboard from the
    // pop-up's window until the key is released.
    XUngrabKeyboard(watch.display, CurrentTime);
  }
  WatchActivity(watch, false, mouse_counts);
  return reason;
}

void RememberDesktopFocus(X11Watch& watch) {
  Window focus = None;
  int revert = RevertToPointerRoot;
  XGetInputFocus(watch.display, &focus, &revert);
  watch.desktop_focus = focus;
  watch.desktop_revert = revert;
}

namespace {
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

bool HasProperty(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  Atom atom = XInternAtom(display, name, False);
  bool found = XGetWindowProperty(display, window, atom, 0, 1, False, AnyPropertyType, &type,
                                  &format, &items, &left, &data) == Success &&
               type != None;
  if (data) XFree(data);
  return found;
}

// Whether the focus rests on a window of the window manager's own (xfwm4
// parks it on one when the focused pop-up goes) rather than on a program's:
// a program's top-level window carries WM_STATE under a window manager.
bool ParkedByWindowManager(Display* display, Window focus) {
  if (focus == PointerRoot || focus == DefaultRootWindow(display)) return false;
  if (!HasProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK")) return false;
  return !HasProperty(display, focus, "WM_STATE");
}

// Asks the window manager to activate the window, as a pager would.
void AskForActivation(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the user's own wish
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

void RestoreDesktopFocus(X11Watch& watch) {
  Window focus = None;
  int revert = RevertToPointerRoot;
  XSync(watch.display, False);
  auto previous = XSetErrorHandler(IgnoreError);
  XGetInputFocus(watch.display, &focus, &revert);
  // A window manager that already chose a program's window knows better.
  bool parked = focus != None && focus != watch.desktop_focus && watch.desktop_focus != None &&
                ParkedByWindowManager(watch.display, focus);
  if (focus != None && !parked) {
    XSetErrorHandler(previous);
    return;
  }
  Window target = watch.desktop_focus != None ? watch.desktop_focus : PointerRoot;
  int target_revert = watch.desktop_focus != None ? watch.desktop_revert : RevertToPointerRoot;
  // The window that had the focus may have gone meanwhile.
  if (parked) AskForActivation(watch.display, target);
  XSetInputFocus(watch.display, target, target_revert, CurrentTime);
  XSync(watch.display, False);
  Window now = None;
  XGetInputFocus(watch.display, &now, &revert);
  if (now == None) XSetInputFocus(watch.display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(watch.display, False);
  XSetErrorHandler(previous);
}

namespace {

// Every descriptor but the one given: the keeper holds nothing of the copy's.
void CloseAllBut(int kept) {
  std::array<int, 256> open{};
  size_t count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      const int fd = std::atoi(entry->d_name);
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9' && fd > 2 && fd != kept && fd != own &&
          count < open.size()) {
        open[count++] = fd;
      }
    }
    ::closedir(dir);
  }
  for (size_t i = 0; i < count; ++i) ::close(open[i]);
}

// The keeper's life: waits until the copy ends (its end of the pipe closes)
// or stops it. Once the copy's window is gone the focus has reverted to
// nothing; the keeper then puts it back on the window that had it (or on
// the pointer's window, should that one be gone too). A focus that someone
// else chose meanwhile (a window manager) is left alone.
[[noreturn]] void KeepFocus(int copy_alive, unsigned long focus, int revert) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal_number, SIG_DFL);
  CloseAllBut(copy_alive);
  Display* display = XOpenDisplay(nullptr);
  char byte = 0;
  ssize_t got = 0;
  do got = ::read(copy_alive, &byte, 1);
  while (got < 0 && errno == EINTR);
  if (got != 0 || display == nullptr) ::_exit(0);
  XSetErrorHandler(IgnoreError);
  constexpr int kLooks = 200;  // 2 s, 10 ms apart: the server has seen the copy go
  for (int look = 0; look < kLooks; ++look) {
    Window now = PointerRoot;
    int now_revert = 0;
    XGetInputFocus(display, &now, &now_revert);
    if (now == None) {
      XSetInputFocus(display, focus, revert, CurrentTime);
      XSync(display, False);
      XGetInputFocus(display, &now, &now_revert);
      if (now == None) XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
      XSync(display, False);
      break;
    }
    ::usleep(10'000);
  }
  ::_exit(0);
}

}  // namespace

void StartFocusKeeper(X11Watch& watch) {
  StopFocusKeeper(watch);
  if (watch.desktop_focus == None || watch.desktop_focus == PointerRoot) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t keeper = ::fork();
  if (keeper == 0) KeepFocus(fds[0], watch.desktop_focus, watch.desktop_revert);
  ::close(fds[0]);
  // The copy's end stays open as long as the copy lives.
  watch.focus_keeper = keeper > 0 ? keeper : 0;
  watch.focus_keeper_fd = fds[1];
  if (keeper < 0) {
    ::close(fds[1]);
    watch.focus_keeper_fd = -1;
  }
}

void StopFocusKeeper(X11Watch& watch) {
  if (watch.focus_keeper > 0) {
    ::kill(watch.focus_keeper, SIGKILL);
    while (::waitpid(watch.focus_keeper, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (watch.focus_keeper_fd >= 0) ::close(watch.focus_keeper_fd);
  watch.focus_keeper = 0;
  watch.focus_keeper_fd = -1;
}

void HoldServerSaver(X11Watch& watch, bool hold) {
  if (!watch.display || !watch.server_saver) return;
  XScreenSaverSuspend(watch.display, hold ? True : False);
  if (hold) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info && XScreenSaverQueryInfo(watch.display, DefaultRootWindow(watch.display), info) &&
        info->state == ScreenSaverOn) {
      XForceScreenSaver(watch.display, ScreenSaverReset);
    }
    if (info) XFree(info);
    int event_base = 0, error_base = 0;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (DPMSQueryExtension(watch.display, &event_base, &error_base) && DPMSCapable(watch.display) &&
        DPMSInfo(watch.display, &level, &enabled) && enabled && level != DPMSModeOn) {
      DPMSForceLevel(watch.display, DPMSModeOn);
    }
  }
  XFlush(watch.display);
}

void CloseX11Watch(X11Watch& watch) {
  StopFocusKeeper(watch);
  if (watch.display) {
    if (watch.hot_keycode != 0) {
      Window root = DefaultRootWindow(watch.display);
      for (unsigned locks : LockCombinations(watch.num_lock_mask)) {
        XUngrabKey(watch.display, watch.hot_keycode, watch.hot_modifiers | locks, root);
      }
    }
    XSetIOErrorHandler(nullptr);
    XCloseDisplay(watch.display);
  }
  if (watch.listen_fd >= 0) ::close(watch.listen_fd);
  watch = X11Watch{};
}

}  // namespace glw::hosts::x11_resident
