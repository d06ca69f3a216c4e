// The browser host's registry entries, and what the page calls once a
// headless run of its exact mode has ended: the screen that run left,
// shown in the canvas the same way as a live run's (with square pixels when
// the page's address asks for them: the headless run takes no such option).
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include "hosts/browser/browser_host.h"
#include "hosts/browser/browser_resident.h"
#include "hosts/registry.h"

namespace glw::hosts::browser {
namespace {

// Emscripten's C library starts with a umask of 0777, under which every file
// the program writes (the settings, the exact mode's dumps) would have no
// permissions at all: the page could not read it, nor the program save over
// it. The page's program starts as a desktop's does, whichever host runs.
const bool g_usual_umask = [] {
  ::umask(022);
  return true;
}();

std::unique_ptr<machine::Host> MakeBrowserHost(const PlatformOptions& options, std::string&) {
  return std::make_unique<BrowserHost>(options, g_browser_options);
}

// As the window's (the page gives it for ?square-pixels).
const OptionEntry kBrowserOptions[] = {
    {"--square-pixels", nullptr, "show the text screen with square pixels, not at 4:3",
     [](PlatformOptions&, const std::string&, std::string&) {
       return g_browser_options.square_pixels = true;
     }},
};

}  // namespace

BrowserOptions g_browser_options;

extern const ResidentLayerEntry kResidentLayer_browser{.name = "browser"};
extern "C" const ResidentLayerCode glw_resident_layer_code_browser{.make =
                                                                       MakeBrowserResidentLayer};
extern "C" const HostCode glw_host_code_browser{.make = MakeBrowserHost};
extern const HostEntry kHost_browser{.name = "browser",
                                     .help = "a web page's canvas (the web build)",
                                     .auto_order = 1,
                                     .options = kBrowserOptions,
                                     .reset_options = [] { g_browser_options = {}; },
                                     .resident_layer = "browser"};

}  // namespace glw::hosts::browser

extern "C" EMSCRIPTEN_KEEPALIVE void glw_show_screen(int square_pixels) {
  glw::hosts::browser::Canvas canvas;
  canvas.SetSquarePixels(square_pixels != 0);
  canvas.Show();
}
