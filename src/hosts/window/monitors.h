// The desktop's monitors: where the window is placed and sized, and what
// the resident pop-up and the full-screen window cover. Read over the
// window's own connection from RandR 1.5 (the monitors the desktop set up,
// xrandr --setmonitor included), else from Xinerama, else the screen whole
// (as in a build without those libraries, x11/screen_monitors.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hosts/picture/picture_scaling.h"

namespace glw::hosts::window {

using picture::PixelRect;

struct MonitorLayout {
  PixelRect screen;                 // the whole screen the monitors lie on
  std::vector<PixelRect> monitors;  // never empty once read
  PixelRect primary;                // the one the desktop calls primary; empty: none
};

// Reads the layout now over the connection (a Display*). A monitor that
// wholly holds another listed one (the output's own monitor when others
// were set up on it) is left out.
MonitorLayout ReadMonitors(void* display);

// The index of the monitor holding the point, else of the one nearest to it.
size_t MonitorAt(const MonitorLayout& layout, int x, int y);
bool SameLayout(const MonitorLayout& a, const MonitorLayout& b);
// Leaves out the monitors of no size and those that wholly hold another
// one; keeps one at least of those with a size.
void DropSpanningMonitors(std::vector<PixelRect>& monitors);

// ---- what the server's extensions tell (x11/x11_monitors.cpp) ----

// The monitors as the server lists them (RandR, Xinerama; none where
// neither answers), and the primary one, for ReadMonitors.
std::vector<PixelRect> ListedMonitors(void* display, PixelRect& primary);
// Why a display that answers offers nothing to show a window on (every
// RandR output switched off), as a phrase; empty when that is not it.
std::string DisplayWithoutMonitors(void* display);
// Xinerama's numbers of the monitors at the screen's top, bottom, left and
// right edges, as a window manager spans a full-screen window with them;
// false where there is no Xinerama list.
bool EdgeMonitors(void* display, long (&top_bottom_left_right)[4]);
// Has the server tell the connection of new monitors and outputs (RandR's
// events, where it has them); IsMonitorChange then picks those out of the
// connection's events (an XEvent*). The root window's new size is the
// caller's to ask for (StructureNotify on the root).
void WatchMonitorChanges(void* display);
bool IsMonitorChange(void* display, const void* event);

}  // namespace glw::hosts::window
