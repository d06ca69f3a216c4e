// The headless host's registry entry: chosen only by name.
#include "hosts/headless/headless_backend.h"
#include "hosts/headless/headless_options.h"
#include "hosts/headless/headless_resident.h"
#include "hosts/registry.h"

namespace glw::platform {
namespace {

std::unique_ptr<Backend> MakeHeadlessBackend(const PlatformOptions& options, std::string&) {
  HeadlessOptions headless = g_headless_options;
  headless.pace = options.pace;
  return std::make_unique<HeadlessBackend>(headless);
}

}  // namespace

extern const ResidentLayerEntry kResidentLayer_headless{.name = "headless",
                                                        .make = MakeHeadlessResidentLayer};
extern const HostEntry kHost_headless{
    .name = "headless",
    .help = "an in-memory screen, a virtual clock and scripted keys, for tests and pictures",
    .options = kHeadlessOptionSpecs,
    .reset_options = [] { g_headless_options = HeadlessOptions{}; },
    .make = MakeHeadlessBackend,
    .usage_on_screen = true,
    .resident_layer = "headless",
    .virtual_clock = true};

}  // namespace glw::platform
