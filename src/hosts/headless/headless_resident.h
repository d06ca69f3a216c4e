// The resident layer simulated on the headless host's virtual clock and
// scripted keyboard.
#pragma once

#include <memory>

#include "machine/resident_layer.h"

namespace glw::platform {

std::unique_ptr<ResidentLayer> MakeHeadlessResidentLayer();

}  // namespace glw::platform
