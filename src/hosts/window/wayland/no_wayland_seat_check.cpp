// Built without libwayland-client: SDL is left to find out for itself.
#include "hosts/window/wayland_seat.h"

namespace glw::platform::window {

bool WaylandSeatOffered(std::string&) {
  return true;
}

}  // namespace glw::platform::window
