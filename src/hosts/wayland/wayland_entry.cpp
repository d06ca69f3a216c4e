// The Wayland host's registry entry. Chosen, when no host is named, for
// what the window cannot do on a Wayland session: resident mode, and a
// full-screen run that covers every output. Its resident layer is in
// wayland_resident.cpp.
#include "hosts/registry.h"
#include "hosts/resident_services/resident_process.h"
#include "hosts/wayland/wayland_host.h"
#include "hosts/wayland/wayland_resident.h"

namespace glw::platform {
namespace {

std::unique_ptr<Host> MakeWaylandHost(const PlatformOptions& options, std::string& error) {
  auto host = std::make_unique<wayland::WaylandHost>(options, wayland::g_wayland_options);
  if (!host->Open(options.resident, error)) return nullptr;
  return host;
}

bool TakesOver(const PlatformOptions& options) {
  return WaylandSession() && (options.resident || wayland::g_wayland_options.full_screen);
}

// Shared with the window host: either may take a run that gives them.
const OptionSpec kWaylandOptionSpecs[] = {
    {"--fullscreen", nullptr, "cover every output (the picture on one, black on the others)",
     [](PlatformOptions&, const std::string&, std::string&) {
       return wayland::g_wayland_options.full_screen = true;
     }},
    {"--keys-only", nullptr, "only a key ends the run, not the pointer moved or a button",
     [](PlatformOptions&, const std::string&, std::string&) {
       return wayland::g_wayland_options.keys_only = true;
     }},
    {"--square-pixels", nullptr, "show the text screen with square pixels, not at 4:3",
     [](PlatformOptions&, const std::string&, std::string&) {
       return wayland::g_wayland_options.square_pixels = true;
     }},
};

}  // namespace

extern const ResidentLayerEntry kResidentLayer_wayland{.name = "wayland",
                                                       .make = MakeWaylandResidentLayer,
                                                       .serves_here = WaylandSession,
                                                       .not_here =
                                                           "resident mode through the Wayland host "
                                                           "needs a Wayland session "
                                                           "(WAYLAND_DISPLAY, XDG_SESSION_TYPE)",
                                                       .pop_up = AskWaylandCopyToPopUp};
extern const HostEntry kHost_wayland{
    .name = "wayland",
    .help =
        "full-screen surfaces on every output of a Wayland compositor (chosen there for /T "
        "and --fullscreen)",
    .takes_over = TakesOver,
    .options = kWaylandOptionSpecs,
    .reset_options = [] { wayland::g_wayland_options = wayland::WaylandOptions{}; },
    .make = MakeWaylandHost,
    .resident_layer = "wayland"};

}  // namespace glw::platform
