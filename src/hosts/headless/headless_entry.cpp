// The headless host's registry entry: chosen only by name.
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_options.h"
#include "hosts/headless/headless_resident.h"
#include "hosts/registry.h"
#include "hosts/services/output_file.h"

namespace glw::hosts::headless {
namespace {

// The dumps are written when the run ends or the script asks: a name that
// would be refused then is refused now, before anything is drawn.
std::unique_ptr<machine::Host> MakeHeadlessHost(const PlatformOptions& options,
                                                std::string& error) {
  HeadlessOptions headless = g_headless_options;
  headless.pace = options.pace;
  headless.force = options.force;
  const std::pair<const std::string&, const OutputKind&> outputs[] = {
      {headless.dump_cells, kDumpOutput},
      {headless.dump_pixels, kDumpOutput},
      {headless.snapshot, kPngOutput},
  };
  for (const auto& [path, kind] : outputs) {
    if (!path.empty() && !CheckOutputName(path, kind, options.force, error)) return nullptr;
  }
  return std::make_unique<HeadlessHost>(headless);
}

}  // namespace

extern const ResidentLayerEntry kResidentLayer_headless{.name = "headless"};
extern "C" const ResidentLayerCode glw_resident_layer_code_headless{.make =
                                                                        MakeHeadlessResidentLayer};
extern "C" const HostCode glw_host_code_headless{.make = MakeHeadlessHost};
extern const HostEntry kHost_headless{
    .name = "headless",
    .help = "an in-memory screen, a virtual clock and scripted keys, for tests and pictures",
    .options = kHeadlessOptions,
    .reset_options = [] { g_headless_options = HeadlessOptions{}; },
    .usage_on_screen = true,
    .resident_layer = "headless",
    .virtual_clock = true};

}  // namespace glw::hosts::headless
