// The terminal host's registry entry, which needs none of its libraries.
#include "hosts/registry.h"

namespace glw::hosts::terminal {

// No resident layer: a copy in the background has no terminal to draw on,
// so it could never pop up where anyone sees it.
extern const HostEntry kHost_terminal{
    .name = "terminal",
    .help = "the text screen in this terminal (chosen where no window opens)",
    .auto_order = 3};

}  // namespace glw::hosts::terminal
