// The resident layer simulated on the headless host's virtual clock and
// scripted keyboard.
#pragma once

#include <memory>

#include "machine/resident_layer.h"

namespace glw::hosts::headless {

std::unique_ptr<machine::ResidentLayer> MakeHeadlessResidentLayer();

}  // namespace glw::hosts::headless
