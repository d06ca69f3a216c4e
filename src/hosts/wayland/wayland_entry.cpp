// The Wayland host's registry entry and its resident layer's, which need
// none of their libraries. Chosen, when no host is named, for what the
// window cannot do on a Wayland session: resident mode, and a full-screen
// run that covers every output; and for a plain run where the window
// cannot open (it is an X11 one, shown through Xwayland: without an X
// display there is none), ahead of the terminal. The layer itself is in
// wayland_resident.cpp.
#include "hosts/wayland/wayland_entry.h"

#include <cstdlib>

#include "hosts/registry.h"
#include "hosts/resident_services/resident_socket.h"

namespace glw::hosts::wayland {

WaylandOptions g_wayland_options;

namespace {

// --pop-up on this session: 0 when the resident copy was asked.
int AskWaylandCopyToPopUp(int number) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return AskResidentCopyToPopUp(name != nullptr ? name : "", number);
}

bool TakesOver(const PlatformOptions& options) {
  return WaylandSession() && (options.resident || g_wayland_options.full_screen);
}

// Shared with the window host: either may take a run that gives them.
const OptionEntry kWaylandOptions[] = {
    {"--fullscreen", nullptr, "cover every output (the picture on one, black on the others)",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_wayland_options.full_screen = true;
     }},
    {"--keys-only", nullptr, "only a key ends the run, not the pointer moved or a button",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_wayland_options.keys_only = true;
     }},
    {"--square-pixels", nullptr, "show the text screen with square pixels, not at 4:3",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_wayland_options.square_pixels = true;
     }},
};

}  // namespace

extern const ResidentLayerEntry kResidentLayer_wayland{.name = "wayland",
                                                       .serves_here = WaylandSession,
                                                       .not_here =
                                                           "resident mode through the Wayland host "
                                                           "needs a Wayland session "
                                                           "(WAYLAND_DISPLAY, XDG_SESSION_TYPE)",
                                                       .pop_up = AskWaylandCopyToPopUp};
extern const HostEntry kHost_wayland{
    .name = "wayland",
    .help =
        "full-screen surfaces on every output of a Wayland compositor (chosen there for /T, "
        "--fullscreen and where no window opens)",
    .auto_order = 2,
    // After the window, which is tried first and opens through Xwayland.
    .might_be_usable = WaylandSession,
    .takes_over = TakesOver,
    .options = kWaylandOptions,
    .reset_options = [] { g_wayland_options = WaylandOptions{}; },
    .resident_layer = "wayland"};

}  // namespace glw::hosts::wayland
