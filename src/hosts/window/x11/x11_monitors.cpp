// The monitors as the X server knows them: RandR 1.5's monitor list, else
// Xinerama's screens, else the root window whole. A private connection to
// the server does the reading and hears of changes (RandR's screen, output
// and CRTC events, the root window's new size, which xrandr --setmonitor
// also sends); under another SDL video driver SDL's displays are used.
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

#include "hosts/window/monitors.h"

namespace glw::platform::window {
namespace {

Display* g_display = nullptr;

std::vector<SDL_Rect> RandrMonitors(Display* display) {
  std::vector<SDL_Rect> rects;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base) ||
      !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105) {
    return rects;
  }
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; i < count; ++i) {
    rects.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
  }
  if (monitors) XRRFreeMonitors(monitors);
  return rects;
}

std::vector<SDL_Rect> XineramaMonitors(Display* display) {
  std::vector<SDL_Rect> rects;
  int event_base = 0, error_base = 0, count = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display)) {
    return rects;
  }
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  for (int i = 0; i < count; ++i) {
    rects.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
  }
  if (screens) XFree(screens);
  return rects;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// The private connection, opened at the first use, listening for changes.
Display* Connection() {
  if (g_display != nullptr || !OnX11()) return g_display;
  g_display = XOpenDisplay(nullptr);
  if (g_display == nullptr) return nullptr;
  const Window root = DefaultRootWindow(g_display);
  int event_base = 0, error_base = 0;
  if (XRRQueryExtension(g_display, &event_base, &error_base)) {
    XRRSelectInput(g_display, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  }
  XSelectInput(g_display, root, StructureNotifyMask);
  XFlush(g_display);
  return g_display;
}

}  // namespace

bool MonitorsMayHaveChanged(int64_t /*now_us*/) {
  Display* display = Connection();
  if (display == nullptr) return false;
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    changed = true;
  }
  return changed;
}

int MonitorChangeFd() {
  Display* display = Connection();
  return display != nullptr ? ConnectionNumber(display) : -1;
}

void PointerPosition(int& x, int& y) {
  Display* display = Connection();
  Window root = 0, child = 0;
  int window_x = 0, window_y = 0;
  unsigned mask = 0;
  // SDL's own answer may be the one of the last motion it saw.
  if (display == nullptr || !XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x,
                                           &y, &window_x, &window_y, &mask)) {
    SDL_GetGlobalMouseState(&x, &y);
  }
}

std::string DisplayWithoutMonitors() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  int event_base = 0, error_base = 0, major = 0, minor = 0, count = -1;
  if (XRRQueryExtension(display, &event_base, &error_base) &&
      XRRQueryVersion(display, &major, &minor) && major * 100 + minor >= 105) {
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (monitors) XRRFreeMonitors(monitors);
  }
  XCloseDisplay(display);
  return count == 0 ? "it has no monitor switched on (RandR lists no active output)"
                    : std::string();
}

MonitorLayout ReadMonitors() {
  if (Connection() == nullptr) return SdlDisplayLayout();
  MonitorLayout layout;
  // Asked, not Xlib's note of it, which only the events would bring up to date.
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(g_display, DefaultRootWindow(g_display), &root, &x, &y, &width, &height, &border,
               &depth);
  layout.screen = {0, 0, static_cast<int>(width), static_cast<int>(height)};
  layout.monitors = RandrMonitors(g_display);
  if (layout.monitors.empty()) layout.monitors = XineramaMonitors(g_display);
  DropSpanningMonitors(layout.monitors);
  if (layout.monitors.empty()) layout.monitors.push_back(layout.screen);
  return layout;
}

bool EdgeMonitors(long (&top_bottom_left_right)[4]) {
  if (g_display == nullptr) return false;
  int event_base = 0, error_base = 0, count = 0;
  if (!XineramaQueryExtension(g_display, &event_base, &error_base) ||
      !XineramaIsActive(g_display)) {
    return false;
  }
  XineramaScreenInfo* screens = XineramaQueryScreens(g_display, &count);
  long& top = top_bottom_left_right[0];
  long& bottom = top_bottom_left_right[1];
  long& left = top_bottom_left_right[2];
  long& right = top_bottom_left_right[3];
  top = bottom = left = right = 0;
  for (int i = 1; i < count; ++i) {
    const XineramaScreenInfo& s = screens[i];
    if (s.y_org < screens[top].y_org) top = i;
    if (s.y_org + s.height > screens[bottom].y_org + screens[bottom].height) bottom = i;
    if (s.x_org < screens[left].x_org) left = i;
    if (s.x_org + s.width > screens[right].x_org + screens[right].width) right = i;
  }
  if (screens) XFree(screens);
  return count > 0;
}

void CloseMonitorReading() {
  if (g_display != nullptr) XCloseDisplay(g_display);
  g_display = nullptr;
}

}  // namespace glw::platform::window
