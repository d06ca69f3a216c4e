#include "hosts/window/monitors.h"

#include <algorithm>

namespace glw::platform::window {
namespace {

bool Holds(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

void DropSpanningMonitors(std::vector<SDL_Rect>& monitors) {
  // A monitor of no size shows nothing, and any monitor at its place would
  // seem to span it.
  std::erase_if(monitors, [](const SDL_Rect& m) { return m.w <= 0 || m.h <= 0; });
  std::vector<SDL_Rect> kept;
  for (size_t i = 0; i < monitors.size(); ++i) {
    bool spans = false;
    for (size_t j = 0; j < monitors.size() && !spans; ++j) {
      // Of two equal monitors the first stays.
      bool equal = SameRect(monitors[i], monitors[j]);
      spans = i != j && Holds(monitors[i], monitors[j]) && (!equal || j < i);
    }
    if (!spans) kept.push_back(monitors[i]);
  }
  if (!kept.empty()) monitors = kept;
}

MonitorLayout SdlDisplayLayout() {
  MonitorLayout layout;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    layout.monitors.push_back(bounds);
    SDL_UnionRect(&layout.screen, &bounds, &layout.screen);
  }
  DropSpanningMonitors(layout.monitors);
  if (layout.monitors.empty()) layout.monitors.push_back({0, 0, 640, 480});
  if (layout.screen.w == 0) layout.screen = layout.monitors.front();
  return layout;
}

size_t MonitorAt(const MonitorLayout& layout, int x, int y) {
  // A point in a gap between monitors of different sizes belongs to the
  // nearest (distances squared; 0 inside).
  size_t nearest = 0;
  int64_t best = -1;
  for (size_t i = 0; i < layout.monitors.size(); ++i) {
    const SDL_Rect& m = layout.monitors[i];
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
  return SameRect(a.screen, b.screen) && std::equal(a.monitors.begin(), a.monitors.end(),
                                                    b.monitors.begin(), b.monitors.end(), SameRect);
}

}  // namespace glw::platform::window
