// One connection, one round trip for the globals, closed again.
#include "hosts/window/wayland_seat.h"

#include <wayland-client.h>

#include <cstdlib>
#include <string_view>

namespace glw::platform::window {

// Asks the compositor itself whether it has a seat, over a connection of its own. The reason is
// written only when the answer is false.
bool WaylandSeatOffered(std::string& reason) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    reason = "cannot reach the Wayland display";
    return false;
  }
  bool seat = false;
  static const wl_registry_listener kListener = {
      .global =
          [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::string_view(interface) == wl_seat_interface.name)
              *static_cast<bool*>(data) = true;
          },
      .global_remove = [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  // The round trip runs the listener for the globals announced so far; before it, seat is still
  // false whatever the compositor offers.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) {
    reason = "the Wayland display does not answer";
  } else if (!seat) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // The variable may be unset even though the connection succeeded, since libwayland then tries
    // a default name, and a string cannot be built from null.
    reason = std::string("the Wayland display ") + (name ? name : "") +
             " offers no seat (wl_seat): no keyboard would reach the window";
  }
  return answered && seat;
}

}  // namespace glw::platform::window
