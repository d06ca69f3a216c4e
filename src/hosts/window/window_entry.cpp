// The window host's registry entry and options.
#include "hosts/window/window_entry.h"

#include "hosts/registry.h"

namespace glw::platform {
namespace {

const OptionSpec kWindowOptionSpecs[] = {
    {"--fullscreen", nullptr, "start full screen (Alt-Enter toggles it)",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_window_options.fullscreen = true;
     }},
    {"--keys-only", nullptr, "only a key ends the run, not the pointer moved or a button",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_window_options.keys_only = true;
     }},
    {"--square-pixels", nullptr, "show the text screen with square pixels, not at 4:3",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_window_options.square_pixels = true;
     }},
};

}  // namespace

WindowOptions g_window_options;

extern const HostEntry kHost_window{.name = "window",
                                    .help = "a window on the X11 desktop (chosen where one opens)",
                                    .auto_order = 1,
                                    .usable_here = WindowDisplayReachable,
                                    .options = kWindowOptionSpecs,
                                    .reset_options = [] { g_window_options = WindowOptions{}; },
                                    .make = MakeWindowHost,
                                    .resident_layer = "x11"};

}  // namespace glw::platform
