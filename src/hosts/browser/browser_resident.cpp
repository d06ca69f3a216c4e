// The saver of the web page: "/T" on the browser host. Installing forks
// nothing; the page stays the page while the layer waits for it to be idle
// for the time-out, then the pattern covers it until any key, or a move of
// the pointer over the pattern, gives it back. The page has no hot key:
// Alt-T is a key like the others there.
#include "hosts/browser/browser_resident.h"

#include "hosts/browser/browser_host.h"
#include "hosts/registry.h"
#include "machine/host.h"
#include "machine/resident.h"

namespace glw::hosts::browser {
namespace {

class BrowserResidentLayer : public machine::ResidentLayer {
 public:
  // One page is one copy: another tab runs a program of its own.
  int16_t FindResidentCopy(int /*number*/) override { return 0; }

  int16_t Install(int /*number*/, int16_t /*scan*/, int16_t /*mask*/) override {
    BrowserHost* host = TheBrowserHost();
    if (host == nullptr) return machine::kCannotInstall;
    host->ResidentDetach();
    return 0;
  }

  int16_t WaitForPopUp(uint16_t timeout_ticks, bool /*mouse_counts*/) override {
    BrowserHost& host = *TheBrowserHost();
    // Without a time-out nothing could ever pop the program up: the run is over.
    if (timeout_ticks == 0) machine::ExitProgram(0);
    host.WaitUntilIdle(timeout_ticks);
    if (host.QuitSignalled()) machine::ExitProgram(0);
    host.ResidentPopUp();
    return machine::kPopUpIdle;
  }

  void PopDown() override { TheBrowserHost()->ResidentPopDown(); }

  int16_t Unload() override { machine::ExitProgram(0); }
};

}  // namespace

std::unique_ptr<machine::ResidentLayer> MakeBrowserResidentLayer() {
  return std::make_unique<BrowserResidentLayer>();
}

}  // namespace glw::hosts::browser
