// The Wayland host's own options, besides its registry entry.
#pragma once

namespace glw::hosts::wayland {

// The host's own options, each shared with the window host.
struct WaylandOptions {
  bool full_screen = false;    // --fullscreen
  bool keys_only = false;      // --keys-only: the pointer never ends the run
  bool square_pixels = false;  // --square-pixels: the text screen not at 4:3
};
extern WaylandOptions g_wayland_options;

}  // namespace glw::hosts::wayland
