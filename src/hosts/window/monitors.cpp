#include "hosts/window/monitors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>

namespace glw::hosts::window {
namespace {

bool Holds(const PixelRect& outer, const PixelRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

void DropSpanningMonitors(std::vector<PixelRect>& monitors) {
  // A monitor of no size shows nothing, and any monitor at its place would
  // seem to span it.
  std::erase_if(monitors, [](const PixelRect& m) { return m.w <= 0 || m.h <= 0; });
  std::vector<PixelRect> kept;
  for (size_t i = 0; i < monitors.size(); ++i) {
    bool spans = false;
    for (size_t j = 0; j < monitors.size() && !spans; ++j) {
      // Of two equal monitors the first stays.
      bool equal = monitors[i] == monitors[j];
      spans = i != j && Holds(monitors[i], monitors[j]) && (!equal || j < i);
    }
    if (!spans) kept.push_back(monitors[i]);
  }
  if (!kept.empty()) monitors = kept;
}

MonitorLayout ReadMonitors(void* connection) {
  auto* display = static_cast<Display*>(connection);
  MonitorLayout layout;
  // Asked, not Xlib's note of it, which only the events would bring up to date.
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
               &depth);
  layout.screen = {0, 0, static_cast<int>(width), static_cast<int>(height)};
  layout.monitors = ListedMonitors(display, layout.primary);
  DropSpanningMonitors(layout.monitors);
  if (layout.monitors.empty()) layout.monitors.push_back(layout.screen);
  return layout;
}

size_t MonitorAt(const MonitorLayout& layout, int x, int y) {
  // A point in a gap between monitors of different sizes belongs to the
  // nearest (distances squared; 0 inside).
  size_t nearest = 0;
  int64_t best = -1;
  for (size_t i = 0; i < layout.monitors.size(); ++i) {
    const PixelRect& m = layout.monitors[i];
    const int64_t dx = x < m.x ? m.x - x : (x >= m.x + m.w ? x - (m.x + m.w - 1) : 0);
    const int64_t dy = y < m.y ? m.y - y : (y >= m.y + m.h ? y - (m.y + m.h - 1) : 0);
    const int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

bool SameLayout(const MonitorLayout& a, const MonitorLayout& b) {
  return a.screen == b.screen && a.monitors == b.monitors;
}

}  // namespace glw::hosts::window
