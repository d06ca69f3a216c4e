// The window and terminal backends, made on request. Each lives in its own
// library; a build without one gets a stand-in that explains its absence.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/options.h"

namespace glw::platform {

extern const bool kHaveWindowBackend;
extern const bool kHaveTerminalBackend;

// Whether an X11 or Wayland display can be opened.
bool WindowDisplayReachable();
// Null with a one-line reason when the backend cannot start.
std::unique_ptr<Backend> MakeWindowBackend(const PlatformOptions& options, std::string& error);
std::unique_ptr<Backend> MakeTerminalBackend(const PlatformOptions& options, std::string& error);

}  // namespace glw::platform
