// The saver of the web page, as a resident layer.
#pragma once

#include <memory>

#include "machine/resident_layer.h"

namespace glw::platform::browser {

std::unique_ptr<ResidentLayer> MakeBrowserResidentLayer();

}  // namespace glw::platform::browser
