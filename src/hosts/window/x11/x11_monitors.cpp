// The monitors as the X server lists them: RandR 1.5's monitor list, else
// Xinerama's screens; RandR's events tell of changes (its screen, output
// and CRTC events; xrandr --setmonitor makes the root window change size).
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "hosts/window/monitors.h"

namespace glw::hosts::window {
namespace {

// RandR 1.5's monitor list where the server has it.
bool HasMonitorList(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // The version is asked for only once the extension is known to be there. Major and minor fold
  // into one number: 1.5 gives 105 and passes, 1.4 gives 104 and fails, 2.0 gives 200 and passes.
  return XRRQueryExtension(display, &event_base, &error_base) &&
         XRRQueryVersion(display, &major, &minor) && major * 100 + minor >= 105;
}

std::vector<PixelRect> RandrMonitors(Display* display, PixelRect& primary) {
  std::vector<PixelRect> rects;
  if (!HasMonitorList(display)) return rects;
  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; i < count; ++i) {
    rects.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
    // Written only when a monitor carries the primary flag; otherwise the caller's value stands,
    // so it must be set beforehand.
    if (monitors[i].primary) primary = rects.back();
  }
  if (monitors) XRRFreeMonitors(monitors);
  return rects;
}

std::vector<PixelRect> XineramaMonitors(Display* display) {
  std::vector<PixelRect> rects;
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

std::vector<PixelRect> ListedMonitors(void* connection, PixelRect& primary) {
  auto* display = static_cast<Display*>(connection);
  // Cleared first, since Xinerama's list names no primary: an empty rectangle then means that none
  // is known.
  primary = {};
  std::vector<PixelRect> monitors = RandrMonitors(display, primary);
  // Empty covers both a server without the 1.5 list and one whose list has no entries.
  if (monitors.empty()) monitors = XineramaMonitors(display);
  return monitors;
}

std::string DisplayWithoutMonitors(void* connection) {
  auto* display = static_cast<Display*>(connection);
  // Starts at -1 so that a server that cannot be asked is not taken for one with zero monitors:
  // only a counted 0 gives a reason.
  int count = -1;
  if (HasMonitorList(display)) {
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (monitors) XRRFreeMonitors(monitors);
  }
  return count == 0 ? "it has no monitor switched on (RandR lists no active output)"
                    : std::string();
}

// Gives indices into Xinerama's screen list, not coordinates, as _NET_WM_FULLSCREEN_MONITORS wants
// them. Without active Xinerama the array is left untouched.
bool EdgeMonitors(void* connection, long (&top_bottom_left_right)[4]) {
  auto* display = static_cast<Display*>(connection);
  int event_base = 0, error_base = 0, count = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display)) {
    return false;
  }
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  long& top = top_bottom_left_right[0];
  long& bottom = top_bottom_left_right[1];
  long& left = top_bottom_left_right[2];
  long& right = top_bottom_left_right[3];
  top = bottom = left = right = 0;
  // Screen 0 is the starting answer for all four edges, and the strict comparisons keep the lower
  // index on a tie. Two 1920x1080 screens at x 0 and 1920 give 0, 0, 0, 1: only the right edge
  // moves, as 3840 > 1920. With no screens the loop never reads the list.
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

void WatchMonitorChanges(void* connection) {
  auto* display = static_cast<Display*>(connection);
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return;
  // CRTC and output changes both arrive as RRNotify, which is why IsMonitorChange tests for two
  // event types, not three.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool IsMonitorChange(void* connection, const void* xevent) {
  auto* display = static_cast<Display*>(connection);
  const auto* event = static_cast<const XEvent*>(xevent);
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
  // The server assigns extension event numbers at run time, so RandR's constants are offsets from
  // the base it reports.
  return event->type == event_base + RRScreenChangeNotify || event->type == event_base + RRNotify;
}

}  // namespace glw::hosts::window
