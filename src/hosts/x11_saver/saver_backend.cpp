#include "hosts/x11_saver/saver_backend.h"

#include <poll.h>

#include <algorithm>
#include <ctime>

#include "hosts/registry.h"
#include "hosts/window/quit_signals.h"
#include "hosts/x11_saver/fresh_start_signal.h"
#include "machine/screen.h"

namespace glw::platform::x11_saver {
namespace {

using std::chrono::microseconds;
using window::PixelRect;

constexpr auto kFramePeriod = microseconds(1'000'000 / 60);
constexpr uint8_t kWipeScanCode = 65;  // F7, the run loop's "Wipe Out"

}  // namespace

SaverBackend::SaverBackend(const PlatformOptions& options)
    : options_(options),
      pace_period_(options.pace > 0 ? microseconds((1'000'000 + options.pace / 2) / options.pace)
                                    : Clock::duration::zero()),
      frame_(static_cast<size_t>(window::kFrameWidth) * window::kFrameHeight, 0xFF000000u),
      text_colors_(window::TextColors(false)) {}

SaverBackend::~SaverBackend() {
  Shutdown();
}

bool SaverBackend::Open(std::string& error) {
  if (!window_.Open(options_.window_id, error)) return false;
  window::InstallQuitSignals();
  InstallFreshStartSignal();
  last_poll_ = last_present_ = Clock::now() - kFramePeriod;
  return true;
}

int64_t SaverBackend::TimeOfDayMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  int64_t seconds = (int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec;
  return (seconds * 1'000'000 + now.tv_nsec / 1000) % kMicrosPerDay;
}

CalendarDate SaverBackend::Today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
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
  return window::QuitSignalArrived() || window_.Gone();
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
    if (g_screen.changes.Any() || full_redraw_) wake = std::min(wake, last_present_ + kFramePeriod);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::max(wake - now, Clock::duration::zero()))
                           .count();
    timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                     static_cast<long>(nanos % 1'000'000'000)};
    pollfd fds[3] = {{window_.ConnectionFd(), POLLIN, 0},
                     {window::QuitSignalFd(), POLLIN, 0},
                     {FreshStartFd(), POLLIN, 0}};
    if (::ppoll(fds, 3, &timeout, nullptr) > 0 && (fds[2].revents & POLLIN)) return;
  }
}

void SaverBackend::PresentIfDue() {
  const Clock::time_point now = Clock::now();
  if (now - last_present_ < kFramePeriod) return;
  const ImageArea area = window_.Image();
  if (area.pixels == nullptr) return;
  bool whole = window_.TakeWholeRepaint();
  const int height =
      g_screen.graphics ? kGraphicsHeight : std::clamp(g_screen.rows, 1, kMaxRows) * kCellHeight;
  if (g_screen.graphics != drawn_graphics_ || height != drawn_height_) {
    full_redraw_ = true;
    whole = true;
  }
  if (!whole && !full_redraw_ && !g_screen.changes.Any()) return;
  PixelRect changed = Convert();
  drawn_graphics_ = g_screen.graphics;
  drawn_height_ = height;
  const window::PictureLayout layout =
      window::FitPicture(area.width, area.height, window::kFrameWidth, height);
  if (whole) {
    window::ClearLetterbox(layout, area.width, area.height, area.pixels, area.pitch);
    changed = PixelRect{0, 0, window::kFrameWidth, height};
  }
  const PixelRect out = window::ScalePicture(frame_.data(), window::kFrameWidth, height, changed,
                                             layout, area.pixels, area.pitch);
  if (whole) {
    window_.Send(0, 0, area.width, area.height);
  } else {
    window_.Send(out.x, out.y, out.w, out.h);
  }
  window_.Flush();
  last_present_ = now;
}

// Converts what changed in the screen model into the frame; returns the
// frame rectangle written. The graphics screen has no text cursor, and the
// text screen's is not shown: nobody types here.
PixelRect SaverBackend::Convert() {
  ScreenState& s = g_screen;
  ScreenChanges& changes = s.changes;
  const bool full = full_redraw_ || changes.mode;
  PixelRect written;
  if (s.graphics) {
    int x0 = 0, y0 = 0, x1 = kGraphicsWidth - 1, y1 = kGraphicsHeight - 1;
    if (full || changes.palette) {
      graphics_colors_ = window::GraphicsColors(s.palette);
    } else {
      x0 = std::max(changes.x_min, 0);
      y0 = std::max(changes.y_min, 0);
      x1 = std::min(changes.x_max, kGraphicsWidth - 1);
      y1 = std::min(changes.y_max, kGraphicsHeight - 1);
    }
    if (x0 <= x1 && y0 <= y1) {
      window::ConvertPixels(s, x0, y0, x1, y1, graphics_colors_, frame_.data());
      written = PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
  } else {
    const uint64_t rows = full ? ~uint64_t{0} : changes.dirty_rows;
    int first = 0, last = -1;
    for (int row = 1; row <= s.rows; ++row) {
      if ((rows >> (row - 1) & 1) == 0) continue;
      window::ConvertTextRow(s, row, text_colors_, 0, frame_.data());
      if (first == 0) first = row;
      last = row;
    }
    if (first > 0) {
      written = PixelRect{0, (first - 1) * kCellHeight, window::kFrameWidth,
                          (last - first + 1) * kCellHeight};
    }
  }
  changes.Clear();
  full_redraw_ = false;
  return written;
}

void SaverBackend::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  RestoreFreshStartSignal();
  window::RestoreQuitSignals();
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
