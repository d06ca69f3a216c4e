// The build without RandR and Xinerama: the screen is one monitor, and
// only its new size (the root window's) tells of a change.
#include "hosts/window/monitors.h"

namespace glw::hosts::window {

std::vector<PixelRect> ListedMonitors(void*, PixelRect& primary) {
  primary = {};
  return {};
}

std::string DisplayWithoutMonitors(void*) {
  return {};
}

bool EdgeMonitors(void*, long (&)[4]) {
  return false;
}

void WatchMonitorChanges(void*) {}

bool IsMonitorChange(void*, const void*) {
  return false;
}

}  // namespace glw::hosts::window
