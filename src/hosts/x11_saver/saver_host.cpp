#include "hosts/x11_saver/saver_host.h"

#include "hosts/registry.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "hosts/services/seed_variation.h"
#include "hosts/x11_saver/fresh_start_signal.h"
#include "machine/screen.h"

namespace glw::hosts::x11_saver {
namespace {

using picture::PixelRect;

constexpr uint8_t kWipeScanCode = scan::kF1 + 6;  // F7, the run loop's "Wipe Out"

}  // namespace

SaverHost::SaverHost(const PlatformOptions& options)
    : RealTimeHost(options.pace, kSixtiethMicros), options_(options) {}

SaverHost::~SaverHost() {
  Shutdown();
}

// The caller may signal us as soon as we run: the handlers come before
// anything that takes time (the connection to a server that may be slow to
// answer, or not answer at all), and no wait on it keeps a signal from
// ending the run.
bool SaverHost::Open(std::string& error) {
  InstallQuitSignals();
  EndByQuitSignalAtExit();
  InstallFreshStartSignal();
  EndSoonAfterQuitSignal(0);
  if (!window_.Open(options_.window_id, error)) return false;
  // The picture is converted straight into the memory the server scales it from.
  if (scaled_by_server_.Open(window_.Connection(), window_.Id())) {
    picture_.ShareFrame(scaled_by_server_.Pixels());
  }
  image_.Open(window_.Connection(), window_.Id());
  return true;
}

// ---- the real-time loop's hooks --------------------------------------------

// A fresh start arrives as the wipe key.
void SaverHost::TakeEvents() {
  window_.TakeEvents();
  if (TakeFreshStart()) Keys().Push(machine::KeyText::Extended(kWipeScanCode));
}

int64_t SaverHost::FrameWantedAt(int64_t now_us) {
  const bool wanted = window_.NeedsWholeRepaint() || picture_.ShapeChanged() ||
                      window_.Width() != painted_w_ || window_.Height() != painted_h_ ||
                      picture_.Outdated({});
  return wanted ? now_us : kNever;
}

// The caller gives each monitor a window of its own.
uint32_t SaverHost::SeedVariation() {
  return CopySeedVariation(window_.Id());
}

// The graphics screen has no text cursor, and the text screen's is not
// shown: nobody types here.
void SaverHost::Present(int64_t /*now_us*/) {
  bool sent = false;
  if (!PresentScaledByServer(sent)) PresentThroughImage();
}

void SaverHost::AddDescriptors(WaitSet& set) {
  set.Add(window_.ConnectionFd());
  set.Add(FreshStartFd());
}

bool SaverHost::PresentScaledByServer(bool& sent) {
  if (!scaled_by_server_.IsOpen()) return false;
  const int w = window_.Width(), h = window_.Height();
  const int height = picture::PictureHeight(machine::g_screen);
  const int shown_height =
      picture::ShownHeight(picture::kFrameWidth, height, picture_.SquarePixels());
  const int scale = picture::FitPicture(w, h, picture::kFrameWidth, shown_height).scale;
  // A picture shrunk to fit (or one too large for the server to scale
  // exactly) goes through the image.
  if (!scaled_by_server_.ShowsAt(scale, height, shown_height)) return false;
  const bool whole = window_.TakeWholeRepaint() || picture_.ShapeChanged() || !painted_by_server_ ||
                     w != painted_w_ || h != painted_h_;
  if (!whole && !picture_.Outdated({})) return true;
  const picture::FrameParts changed = picture_.Update({});
  if (!scaled_by_server_.Present(picture_.Frame(), picture_.Height(), picture_.ShownHeight(),
                                 changed, whole, PixelRect{0, 0, w, h}, w, h)) {
    return false;
  }
  picture_.SetPartCost(scaled_by_server_.PartCost());
  painted_by_server_ = true;
  painted_w_ = w;
  painted_h_ = h;
  window_.NoteRequestErrors();
  sent = true;
  return true;
}

bool SaverHost::PresentThroughImage() {
  bool fresh = false;
  const x11_picture::ImageArea area = image_.Pixels(window_.Width(), window_.Height(), fresh);
  if (area.pixels == nullptr) return false;
  const bool whole =
      window_.TakeWholeRepaint() || fresh || picture_.ShapeChanged() || painted_by_server_;
  if (!whole && !picture_.Outdated({})) return false;
  painted_by_server_ = false;
  painted_w_ = window_.Width();
  painted_h_ = window_.Height();
  const picture::FrameParts changed = picture_.Update({});
  const picture::FrameParts out =
      picture_.Paint(changed, whole, area.pixels, area.width, area.height, area.pitch);
  if (whole) {
    image_.Send(PixelRect{0, 0, area.width, area.height});
  } else {
    for (int i = 0; i < out.count; ++i) image_.Send(out.rects[static_cast<size_t>(i)]);
  }
  image_.Flush();
  window_.NoteRequestErrors();
  return true;
}

void SaverHost::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  image_.Close();
  if (scaled_by_server_.IsOpen()) picture_.ShareFrame(nullptr);
  scaled_by_server_.Close();
  RestoreFreshStartSignal();
  RestoreQuitSignals();
}

namespace {

std::unique_ptr<machine::Host> MakeSaverHost(const PlatformOptions& options, std::string& error) {
  auto host = std::make_unique<SaverHost>(options);
  if (!host->Open(error)) return nullptr;
  return host;
}

}  // namespace

extern "C" const HostCode glw_host_code_x11_saver{.make = MakeSaverHost};

}  // namespace glw::hosts::x11_saver
