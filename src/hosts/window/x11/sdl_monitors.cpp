// The build without the X11 libraries: the monitors are SDL's displays.
#include "hosts/window/monitors.h"

namespace glw::platform::window {

MonitorLayout ReadMonitors() {
  return SdlDisplayLayout();
}

void CloseMonitorReading() {}

bool EdgeMonitors(long (&)[4]) {
  return false;
}

bool MonitorsMayHaveChanged(int64_t now_us) {
  static int64_t next_look_us = 0;
  if (now_us < next_look_us) return false;
  next_look_us = now_us + 1'000'000;
  return true;
}

int MonitorChangeFd() {
  return -1;
}

std::string DisplayWithoutMonitors() {
  return {};
}

void PointerPosition(int& x, int& y) {
  SDL_GetGlobalMouseState(&x, &y);
}

}  // namespace glw::platform::window
