// The resident layer of a Wayland session: a background copy that learns
// the user's idle time from the compositor and pops up through the Wayland
// host's surfaces, over the host's own connection.
#pragma once

#include <memory>

#include "machine/resident_layer.h"

namespace glw::hosts::wayland {

std::unique_ptr<machine::ResidentLayer> MakeWaylandResidentLayer();

}  // namespace glw::hosts::wayland
