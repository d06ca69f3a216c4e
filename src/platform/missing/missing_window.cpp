// Stand-in for a build without the window backend.
#include "platform/backend_factories.h"

namespace glw::platform {

const bool kHaveWindowBackend = false;

bool WindowDisplayReachable() {
  return false;
}

std::unique_ptr<Backend> MakeWindowBackend(const PlatformOptions&, std::string& error) {
  error = "this build has no window backend; try --headless";
  return nullptr;
}

}  // namespace glw::platform
