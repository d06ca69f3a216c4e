// SDL 2.26's Wayland driver crashes on a compositor that offers no seat
// (weston's headless back-end): the window host asks the compositor first.
#pragma once

#include <string>

namespace glw::platform::window {

// Whether the Wayland display of $WAYLAND_DISPLAY offers a seat; false with
// a one-line reason. Built without libwayland-client: true (nothing known).
bool WaylandSeatOffered(std::string& reason);

}  // namespace glw::platform::window
