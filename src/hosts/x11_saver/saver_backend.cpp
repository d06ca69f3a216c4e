#include "hosts/x11_saver/saver_backend.h"

#include <poll.h>

#include <algorithm>

#include "hosts/registry.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "hosts/services/seed_variation.h"
#include "hosts/x11_saver/fresh_start_signal.h"
#include "machine/screen.h"

namespace glw::platform::x11_saver {
namespace {

using picture::PixelRect;
using std::chrono::microseconds;

constexpr auto kFramePeriod = microseconds(1'000'000 / 60);
constexpr uint8_t kWipeScanCode = scan::kF1 + 6;  // F7, the run loop's "Wipe Out"

}  // namespace

SaverBackend::SaverBackend(const PlatformOptions& options)
    : options_(options), pace_period_(microseconds(PacePeriodMicros(options.pace))) {}

SaverBackend::~SaverBackend() {
  Shutdown();
}

bool SaverBackend::Open(std::string& error) {
  if (!window_.Open(options_.window_id, error)) return false;
  scaled_by_server_.Open(window_.Connection(), window_.Id());
  InstallQuitSignals();
  EndByQuitSignalAtExit();
  InstallFreshStartSignal();
  last_poll_ = last_present_ = Clock::now() - kFramePeriod;
  return true;
}

int64_t SaverBackend::TimeOfDayMicros() {
  return WallTimeOfDayMicros();
}

CalendarDate SaverBackend::Today() {
  return WallDate();
}

// The caller gives each monitor a window of its own.
uint32_t SaverBackend::SeedVariation() {
  return CopySeedVariation(window_.Id());
}

bool SaverBackend::PollKeyText(KeyText& key) {
  const Clock::time_point now = Clock::now();
  SleepUntil(pace_period_ > Clock::duration::zero() ? std::max(now, last_poll_ + pace_period_)
                                                    : now);
  last_poll_ = Clock::now();
  if (!TakeFreshStart()) return false;
  key = KeyText::Extended(kWipeScanCode);
  return true;
}

void SaverBackend::Wait(int64_t micros) {
  SleepUntil(Clock::now() + microseconds(std::max<int64_t>(micros, 0)));
}

bool SaverBackend::QuitSignalled() {
  return QuitSignalArrived() || window_.Gone();
}

// Reads the window's events and presents what is due, then sleeps until the
// deadline or the next frame, waking early for the window, a quit signal or
// a fresh start.
void SaverBackend::SleepUntil(Clock::time_point deadline) {
  while (true) {
    window_.TakeEvents();
    if (QuitSignalled()) return;
    PresentIfDue();
    window_.TakeEvents();  // talking to the server may have read events
    if (QuitSignalled()) return;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    Clock::time_point wake = deadline;
    if (picture_.Outdated({})) wake = std::min(wake, last_present_ + kFramePeriod);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::max(wake - now, Clock::duration::zero()))
                           .count();
    timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                     static_cast<long>(nanos % 1'000'000'000)};
    pollfd fds[3] = {{window_.ConnectionFd(), POLLIN, 0},
                     {QuitSignalFd(), POLLIN, 0},
                     {FreshStartFd(), POLLIN, 0}};
    if (::ppoll(fds, 3, &timeout, nullptr) > 0 && (fds[2].revents & POLLIN)) return;
  }
}

// The graphics screen has no text cursor, and the text screen's is not
// shown: nobody types here.
void SaverBackend::PresentIfDue() {
  const Clock::time_point now = Clock::now();
  if (now - last_present_ < kFramePeriod) return;
  bool sent = false;
  if (!PresentScaledByServer(sent)) sent = PresentThroughImage();
  if (sent) last_present_ = now;
}

bool SaverBackend::PresentScaledByServer(bool& sent) {
  if (!scaled_by_server_.IsOpen()) return false;
  const int w = window_.Width(), h = window_.Height();
  const int height = picture::PictureHeight(g_screen);
  const int scale = picture::FitPicture(w, h, picture::kFrameWidth, height).scale;
  // A picture shrunk to fit (or one too large for the server to scale
  // exactly) goes through the image.
  if (!scaled_by_server_.ShowsAtScale(scale)) return false;
  const bool whole = window_.TakeWholeRepaint() || picture_.ShapeChanged() || !painted_by_server_ ||
                     w != painted_w_ || h != painted_h_;
  if (!whole && !picture_.Outdated({})) return true;
  const picture::FrameParts changed = picture_.Update({});
  if (!scaled_by_server_.Present(picture_.Frame(), picture_.Height(), changed, whole,
                                 PixelRect{0, 0, w, h}, w, h)) {
    return false;
  }
  picture_.SetPartCost(scaled_by_server_.PartCost());
  painted_by_server_ = true;
  painted_w_ = w;
  painted_h_ = h;
  window_.Flush();
  sent = true;
  return true;
}

bool SaverBackend::PresentThroughImage() {
  const ImageArea area = window_.Image();
  if (area.pixels == nullptr) return false;
  const bool whole = window_.TakeWholeRepaint() || picture_.ShapeChanged() || painted_by_server_;
  if (!whole && !picture_.Outdated({})) return false;
  painted_by_server_ = false;
  const picture::FrameParts changed = picture_.Update({});
  const picture::FrameParts out =
      picture_.Paint(changed, whole, area.pixels, area.width, area.height, area.pitch);
  if (whole) {
    window_.Send(0, 0, area.width, area.height);
  } else {
    for (int i = 0; i < out.count; ++i) {  // only the parts that changed
      const PixelRect& r = out.rects[static_cast<size_t>(i)];
      window_.Send(r.x, r.y, r.w, r.h);
    }
  }
  window_.Flush();
  return true;
}

void SaverBackend::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  RestoreFreshStartSignal();
  RestoreQuitSignals();
}

namespace {

std::unique_ptr<Backend> MakeSaverBackend(const PlatformOptions& options, std::string& error) {
  auto backend = std::make_unique<SaverBackend>(options);
  if (!backend->Open(error)) return nullptr;
  return backend;
}

}  // namespace
}  // namespace glw::platform::x11_saver

namespace glw::platform {

// Chosen by -root and -window-id (or by name, for the root window).
extern const HostEntry kHost_x11_saver{
    .name = "x11-saver", .make = x11_saver::MakeSaverBackend, .draws_into_foreign_window = true};

}  // namespace glw::platform
