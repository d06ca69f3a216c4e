// Hack mode's registry entry, which needs none of its libraries.
#include "hosts/registry.h"

namespace glw::hosts::x11_saver {

// Chosen by -root and -window-id (or by name, for the root window).
extern const HostEntry kHost_x11_saver{
    .name = "x11-saver",
    .help = "hack mode: drawing into a saver's or locker's window (-root, -window-id)",
    .draws_into_foreign_window = true};

}  // namespace glw::hosts::x11_saver
