#include "hosts/window/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/services/quit_signals.h"

namespace glw::platform::window {
namespace {

volatile std::sig_atomic_t g_exit_status = kDisplayLostStatus;

int DisplayLost(Display*) {
  static constexpr std::string_view kLine = "GLIMWEFT(tm): the display went away.\n";
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, kLine.data(), kLine.size());
  SayLastWords();
  ::_exit(g_exit_status);
}

// A request about a window that is already gone is no reason to end; the
// lost connection itself comes to DisplayLost. (Xlib's default would exit,
// with the same trouble as above.)
int IgnoreRequestError(Display*, XErrorEvent*) {
  return 0;
}

// A path from the environment when it is absolute: a relative one would
// name a place under whichever directory the program was started in.
const char* AbsolutePathIn(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory of ours alone: made 0700 if missing, else one the user owns
// that nobody else may write. A link is followed: a cache home kept on
// another disk is still the user's.
bool OwnDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void KeepComposeTableCached() {
  // XCOMPOSECACHE set at all, even to nothing, is the user's own choice.
  const char* home = AbsolutePathIn("HOME");
  if (std::getenv("XCOMPOSECACHE") != nullptr || ::geteuid() == 0 || home == nullptr) return;
  if (IsDirectory(std::string(home) + "/.compose-cache")) return;  // libX11's own place
  const char* cache_home = AbsolutePathIn("XDG_CACHE_HOME");
  const std::string cache = cache_home != nullptr ? cache_home : std::string(home) + "/.cache";
  if (!OwnDirectory(cache) || !OwnDirectory(cache + "/glimweft")) return;
  ::setenv("XCOMPOSECACHE", (cache + "/glimweft").c_str(), 1);
}

void EndRunWhenDisplayIsLost(bool resident_copy) {
  g_exit_status = resident_copy ? 0 : kDisplayLostStatus;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return;
  XSetIOErrorHandler(DisplayLost);
  XSetErrorHandler(IgnoreRequestError);
}

void FinishRequests(void* display) {
  XSync(static_cast<Display*>(display), False);
}

bool X11WindowOf(SDL_Window* window, void*& display, unsigned long& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return false;
  }
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

void PassDesktopEvents() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

DesktopEvent ReadDesktopEvent(const SDL_SysWMmsg& message, SDL_Window* window) {
  void* display = nullptr;
  unsigned long id = 0;
  if (message.subsystem != SDL_SYSWM_X11 || !X11WindowOf(window, display, id)) {
    return DesktopEvent::kOther;
  }
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == id) {
    return DesktopEvent::kWindowDestroyed;
  }
  if (event.type == MapNotify && event.xmap.event != id && event.xmap.window != id) {
    return DesktopEvent::kWindowMapped;
  }
  return DesktopEvent::kOther;
}

void WatchWindowsMappedOver(SDL_Window* window) {
  void* connection = nullptr;
  unsigned long id = 0;
  if (!X11WindowOf(window, connection, id)) return;
  // The root's event mask is this connection's own: what SDL chose is kept.
  Display* display = static_cast<Display*>(connection);
  XWindowAttributes root{};
  if (XGetWindowAttributes(display, DefaultRootWindow(display), &root) == 0) return;
  XSelectInput(display, DefaultRootWindow(display), root.your_event_mask | SubstructureNotifyMask);
  XFlush(display);
}

void RaiseWindow(SDL_Window* window) {
  void* display = nullptr;
  unsigned long id = 0;
  if (!X11WindowOf(window, display, id)) return;
  XRaiseWindow(static_cast<Display*>(display), id);
  XFlush(static_cast<Display*>(display));
}

void PointerOnDesktop(SDL_Window* window, int& x, int& y) {
  void* connection = nullptr;
  unsigned long id = 0;
  if (!X11WindowOf(window, connection, id)) {
    SDL_GetGlobalMouseState(&x, &y);
    return;
  }
  Display* display = static_cast<Display*>(connection);
  Window root = None, child = None;
  int window_x = 0, window_y = 0;
  unsigned buttons = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &window_x, &window_y,
                &buttons);
}

bool WindowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return true;
  }
  // A manager that follows the desktop conventions names its own window on
  // the root window.
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  const bool named =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &left, &value) == Success &&
      type == XA_WINDOW && count == 1;
  if (value != nullptr) XFree(value);
  return named;
}

bool WindowManagerSpansMonitors(SDL_Window* window) {
  void* connection = nullptr;
  unsigned long id = 0;
  if (!X11WindowOf(window, connection, id)) return false;
  Display* display = static_cast<Display*>(connection);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom spans = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", True);
  if (supported == None || spans == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  bool listed = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &left, &value) == Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(value);
    for (unsigned long i = 0; i < count && !listed; ++i) listed = atoms[i] == spans;
  }
  if (value != nullptr) XFree(value);
  return listed;
}

void SpanFullScreenOver(SDL_Window* window, const long (&top_bottom_left_right)[4]) {
  void* connection = nullptr;
  unsigned long id = 0;
  if (!X11WindowOf(window, connection, id)) return;
  Display* display = static_cast<Display*>(connection);
  const Atom spans = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
  XChangeProperty(display, id, spans, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(top_bottom_left_right), 4);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = spans;
  event.xclient.format = 32;
  for (int i = 0; i < 4; ++i) event.xclient.data.l[i] = top_bottom_left_right[i];
  event.xclient.data.l[4] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

}  // namespace glw::platform::window
