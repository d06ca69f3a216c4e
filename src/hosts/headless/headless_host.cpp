// The headless host's registry entry: chosen only by name.
#include "hosts/headless/headless_backend.h"
#include "hosts/headless/headless_resident.h"
#include "hosts/registry.h"

namespace glw::platform {
namespace {

std::unique_ptr<Backend> MakeHeadlessBackend(const PlatformOptions& options, std::string&) {
  return std::make_unique<HeadlessBackend>(options);
}

}  // namespace

extern const ResidentLayerEntry kResidentLayer_headless{.name = "headless",
                                                        .make = MakeHeadlessResidentLayer};
extern const HostEntry kHost_headless{.name = "headless",
                                      .make = MakeHeadlessBackend,
                                      .usage_on_screen = true,
                                      .resident_layer = "headless",
                                      .virtual_clock = true};

}  // namespace glw::platform
