// The saver of the web page, as a resident layer.
#pragma once

#include <memory>

#include "machine/resident_layer.h"

namespace glw::hosts::browser {

std::unique_ptr<machine::ResidentLayer> MakeBrowserResidentLayer();

}  // namespace glw::hosts::browser
