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

}  // namespace glw::platform::window
