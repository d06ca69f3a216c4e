// The resident layer of an X11 desktop: a background copy that watches the
// keyboard through XInput2 and pops up through the host's window.
#pragma once

#include <memory>

#include "machine/resident_layer.h"

namespace glw::hosts::x11_resident {

// Its installation reports status 4 when no X11 display can be reached.
std::unique_ptr<machine::ResidentLayer> MakeX11ResidentLayer();

}  // namespace glw::hosts::x11_resident
