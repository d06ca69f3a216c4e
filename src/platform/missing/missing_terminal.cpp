// Stand-in for a build without the terminal backend.
#include "platform/backend_factories.h"

namespace glw::platform {

const bool kHaveTerminalBackend = false;

std::unique_ptr<Backend> MakeTerminalBackend(const PlatformOptions&, std::string& error) {
  error = "no window can be opened and this build has no terminal backend; try --headless";
  return nullptr;
}

}  // namespace glw::platform
