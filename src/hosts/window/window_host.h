// The window host's own entry points, besides its registry entry.
#pragma once

#include <memory>
#include <string>

#include "hosts/options.h"
#include "machine/backend.h"

namespace glw::platform {

// Whether an X11 or Wayland display can be opened.
bool WindowDisplayReachable();
// Null with a one-line reason when no window can be opened.
std::unique_ptr<Backend> MakeWindowBackend(const PlatformOptions& options, std::string& error);

}  // namespace glw::platform
