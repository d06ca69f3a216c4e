// The monitors as the X server knows them: RandR 1.5's monitor list, else
// Xinerama's screens, else the root window whole. A private connection to
// the server does the reading; under another SDL video driver SDL's
// displays are used.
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

}  // namespace

MonitorLayout ReadMonitors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return SdlDisplayLayout();
  if (g_display == nullptr) g_display = XOpenDisplay(nullptr);
  if (g_display == nullptr) return SdlDisplayLayout();
  MonitorLayout layout;
  layout.screen = {0, 0, DisplayWidth(g_display, DefaultScreen(g_display)),
                   DisplayHeight(g_display, DefaultScreen(g_display))};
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
