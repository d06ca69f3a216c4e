// The desktop's monitors, for the resident pop-up and the full-screen
// window, which cover them all.
// On X11 they are read from RandR 1.5 (the monitors the desktop set up,
// xrandr --setmonitor included), else from Xinerama; elsewhere, or when
// the window host is built without those libraries, SDL's displays.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glw::platform::window {

struct MonitorLayout {
  SDL_Rect screen{0, 0, 0, 0};     // the whole screen the monitors lie on
  std::vector<SDL_Rect> monitors;  // never empty once read
};

// Reads the layout now. A monitor that wholly holds another listed one
// (the output's own monitor when others were set up on it) is left out.
MonitorLayout ReadMonitors();
// Closes the connection the reading keeps (before SDL's video goes).
void CloseMonitorReading();
// Xinerama's numbers of the monitors at the screen's top, bottom, left and
// right edges, as a window manager spans a full-screen window with them;
// false where there is no Xinerama list.
bool EdgeMonitors(long (&top_bottom_left_right)[4]);
// Whether the layout may have changed since the last call: on X11 when the
// server told of a new screen size or monitor (RandR, the root window's
// size), elsewhere once a second. MonitorChangeFd, readable then, is -1
// where nothing announces a change.
bool MonitorsMayHaveChanged(int64_t now_us);
int MonitorChangeFd();
// Where the pointer is now, in screen coordinates.
void PointerPosition(int& x, int& y);
// Why a display that answers offers nothing to show a window on (every
// RandR output switched off), as a phrase; empty when that is not it.
std::string DisplayWithoutMonitors();

// The index of the monitor holding the point, else of the one nearest to it.
size_t MonitorAt(const MonitorLayout& layout, int x, int y);
bool SameLayout(const MonitorLayout& a, const MonitorLayout& b);
// Leaves out the monitors of no size and those that wholly hold another
// one; keeps one at least of those with a size.
void DropSpanningMonitors(std::vector<SDL_Rect>& monitors);
// The layout of SDL's displays.
MonitorLayout SdlDisplayLayout();

}  // namespace glw::platform::window
