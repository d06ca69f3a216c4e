// glimweft: picks a backend from the platform options and runs the program
// with the rest of the command line as its command tail.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/main_sequence.h"
#include "platform/backend.h"
#include "platform/backend_factories.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_resident.h"
#include "platform/options.h"
#include "resident/resident_layer.h"
#include "resident/x11_resident_factory.h"

namespace {

using glw::platform::Backend;
using glw::platform::BackendChoice;
using glw::platform::PlatformOptions;

std::unique_ptr<Backend> MakeBackend(const PlatformOptions& options, std::string& error) {
  switch (options.backend) {
    case BackendChoice::kHeadless:
      return std::make_unique<glw::platform::HeadlessBackend>(options);
    case BackendChoice::kWindow:
      return glw::platform::MakeWindowBackend(options, error);
    case BackendChoice::kTerminal:
      return glw::platform::MakeTerminalBackend(options, error);
    case BackendChoice::kAuto:
      break;
  }
  if (glw::platform::WindowDisplayReachable())
    return glw::platform::MakeWindowBackend(options, error);
  return glw::platform::MakeTerminalBackend(options, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  PlatformOptions options;
  std::string tail, error;
  if (!glw::platform::ParsePlatformOptions(args, options, tail, error)) {
    std::fprintf(stderr, "glimweft: %s\n", error.c_str());
    return 2;
  }
  if (options.list_backends) {
    std::printf("headless%s%s\n", glw::platform::kHaveWindowBackend ? " window" : "",
                glw::platform::kHaveTerminalBackend ? " terminal" : "");
    return 0;
  }
  std::unique_ptr<Backend> backend = MakeBackend(options, error);
  if (!backend) {
    std::fprintf(stderr, "glimweft: %s\n", error.c_str());
    return 2;
  }
  glw::platform::InstallBackend(std::move(backend));
  // The core knows neither resident layer; the backend decides which fits.
  glw::RegisterResidentLayer(options.backend == BackendChoice::kHeadless
                                 ? glw::platform::MakeHeadlessResidentLayer
                                 : glw::MakeX11ResidentLayer);
  glw::platform::ExitProgram(glw::RunProgram(tail));
}
