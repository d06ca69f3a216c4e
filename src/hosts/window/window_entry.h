// The window host's own entry points, besides its registry entry.
#pragma once

#include <memory>
#include <string>

#include "hosts/options.h"
#include "machine/host.h"

namespace glw::hosts::window {

// The window host's own options.
struct WindowOptions {
  bool fullscreen = false;     // --fullscreen: start full screen (Alt-Enter toggles it)
  bool keys_only = false;      // --keys-only: the pointer never ends the run
  bool square_pixels = false;  // --square-pixels: the picture's pixels square, not at 4:3
};
extern WindowOptions g_window_options;

// Whether an X11 display answers, with a monitor to show a window on.
bool WindowDisplayReachable();
// Null with a one-line reason when no window can be opened.
std::unique_ptr<machine::Host> MakeWindowHost(const PlatformOptions& options, std::string& error);

}  // namespace glw::hosts::window
