// The window host's registry entry and options, which need none of its
// libraries: the rest of the host is opened only once it is chosen.
#include "hosts/window/window_entry.h"

#include <cstdlib>

#include "hosts/registry.h"

namespace glw::hosts::window {
namespace {

// Looks only at the environment and tries no connection, so true means a display is named, not
// that it answers. An empty DISPLAY counts as unset.
bool DisplayNamed() {
  const char* value = std::getenv("DISPLAY");
  return value != nullptr && *value != '\0';
}

// The handlers ignore the PlatformOptions they are handed and write to g_window_options instead.
const OptionEntry kWindowOptions[] = {
    {"--fullscreen", nullptr, "start full screen (Alt-Enter toggles it)",
     [](PlatformOptions&, const std::string&, std::string&) {
       // The assignment's own value is the result: one statement sets the flag and returns true.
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

// Without extern a const at namespace scope would be local to this file. The reset assigns a fresh
// WindowOptions, so a new flag returns to its default initializer there.
extern const HostEntry kHost_window{.name = "window",
                                    .help = "a window on the X11 desktop (chosen where one opens)",
                                    .auto_order = 1,
                                    .might_be_usable = DisplayNamed,
                                    .options = kWindowOptions,
                                    .reset_options = [] { g_window_options = WindowOptions{}; },
                                    .resident_layer = "x11"};

}  // namespace glw::hosts::window
