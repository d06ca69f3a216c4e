// The X11 resident layer, made on request. It lives in its own library;
// a build without it gets a stand-in that makes none.
#pragma once

#include <memory>

#include "resident/resident_layer.h"

namespace glw {

// Its installation reports status 4 when no X11 display can be reached.
std::unique_ptr<ResidentLayer> MakeX11ResidentLayer();

}  // namespace glw
