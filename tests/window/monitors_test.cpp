// The pop-up's monitor list: a monitor that spans others (the output's own
// monitor once others are set up on it with xrandr --setmonitor) is left
// out, so the pattern lands on one real monitor; the pointer picks it.
#include "hosts/window/monitors.h"

#include <gtest/gtest.h>

namespace glw::platform::window {
namespace {

std::vector<SDL_Rect> Kept(std::vector<SDL_Rect> monitors) {
  DropSpanningMonitors(monitors);
  return monitors;
}

bool Same(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
  MonitorLayout left{{0, 0, 0, 0}, a}, right{{0, 0, 0, 0}, b};
  return SameLayout(left, right);
}

TEST(MonitorsTest, MonitorsSpanningOthersAreLeftOut) {
  const SDL_Rect left{0, 0, 800, 600}, right{800, 0, 800, 600}, whole{0, 0, 1600, 600};
  const SDL_Rect overlap{400, 0, 800, 600};
  const SDL_Rect empty{0, 0, 0, 0}, flat{800, 0, 800, 0};
  struct Case {
    const char* what;
    std::vector<SDL_Rect> monitors, kept;
  } cases[] = {
      {"two set on one output", {left, right, whole}, {left, right}},
      {"the output listed first", {whole, left, right}, {left, right}},
      {"one of two gone", {left, whole}, {left}},
      {"the output alone", {whole}, {whole}},
      {"mirrored monitors", {left, left}, {left}},
      {"overlapping, neither holds the other", {left, overlap}, {left, overlap}},
      {"a monitor of no size", {left, empty, right}, {left, right}},
      {"a monitor of no height", {flat, left}, {left}},
      {"only monitors of no size", {empty, flat}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Same(Kept(c.monitors), c.kept));
  }
}

TEST(MonitorsTest, ThePointerPicksTheMonitorElseTheFirst) {
  MonitorLayout layout{{0, 0, 1600, 600}, {{0, 0, 800, 600}, {800, 0, 800, 600}}};
  EXPECT_EQ(MonitorAt(layout, 0, 0), 0u);
  EXPECT_EQ(MonitorAt(layout, 799, 599), 0u);
  EXPECT_EQ(MonitorAt(layout, 800, 0), 1u);
  EXPECT_EQ(MonitorAt(layout, 1599, 599), 1u);
  EXPECT_EQ(MonitorAt(layout, 1600, 0), 0u);  // off every monitor
}

}  // namespace
}  // namespace glw::platform::window
