// The pop-up's monitor list: a monitor that spans others (the output's own
// monitor once others are set up on it with xrandr --setmonitor) is left
// out, so the pattern lands on one real monitor; the pointer picks it.
#include "hosts/window/monitors.h"

#include <gtest/gtest.h>

namespace glw::hosts::window {
namespace {

std::vector<PixelRect> Kept(std::vector<PixelRect> monitors) {
  DropSpanningMonitors(monitors);
  return monitors;
}

bool Same(const std::vector<PixelRect>& a, const std::vector<PixelRect>& b) {
  MonitorLayout left{{}, a, {}}, right{{}, b, {}};
  return SameLayout(left, right);
}

TEST(MonitorsTest, MonitorsSpanningOthersAreLeftOut) {
  const PixelRect left{0, 0, 800, 600}, right{800, 0, 800, 600}, whole{0, 0, 1600, 600};
  const PixelRect overlap{400, 0, 800, 600};
  const PixelRect empty{0, 0, 0, 0}, flat{800, 0, 800, 0};
  struct Case {
    const char* what;
    std::vector<PixelRect> monitors, kept;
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

// Off every monitor (in the gap below a smaller one, past the screen's
// edge) the nearest monitor counts, not the first.
TEST(MonitorsTest, ThePointerPicksTheMonitorElseTheNearest) {
  MonitorLayout layout{{0, 0, 1600, 900}, {{0, 0, 800, 600}, {800, 0, 800, 900}}, {}};
  struct Case {
    int x, y;
    size_t monitor;
  };
  const Case cases[] = {
      {0, 0, 0},    {799, 599, 0}, {800, 0, 1},   {1599, 899, 1},
      {1600, 0, 1}, {700, 890, 1}, {100, 620, 0}, {799, 899, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonitorAt(layout, c.x, c.y), c.monitor) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace glw::hosts::window
