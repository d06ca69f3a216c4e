#include "hosts/window/window_presenter.h"

#include <algorithm>

#include "hosts/services/host_clock.h"
#include "machine/screen.h"

namespace glw::hosts::window {

using picture::CursorMark;
using picture::FrameParts;
using picture::kFrameWidth;

namespace {

// A window mapped this long ago and never exposed is mapped again.
constexpr int64_t kMapAgainMicros = 1'000'000;
// The PC's cursor blinks about twice a second: 16 frames on, 16 off at 70 Hz.
constexpr int64_t kBlinkHalfMicros = 16 * 1'000'000 / 70;

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

WindowPresenter::WindowPresenter(X11Window& window, bool full_screen)
    : window_(window), full_screen_(full_screen), blink_epoch_us_(MonotonicMicros()) {}

// Where the window goes for a picture shown `height` high: twice the frame
// where the monitor's usable part has room, else the frame's own size; at
// the centre of the monitor.
PixelRect WindowPresenter::FittedPlace(const PixelRect& monitor, int height) const {
  const PixelRect usable = window_.UsableArea(monitor);
  const int scale = usable.w >= 2 * kFrameWidth && usable.h >= 2 * height ? 2 : 1;
  const int w = kFrameWidth * scale, h = height * scale;
  return {monitor.x + (monitor.w - w) / 2, monitor.y + (monitor.h - h) / 2, w, h};
}

// The monitor holding the window's centre, else the nearest.
PixelRect WindowPresenter::MonitorOfWindow() const {
  const MonitorLayout layout = window_.Monitors();
  const PixelRect place = window_.Place();
  return layout.monitors[MonitorAt(layout, place.x + place.w / 2, place.y + place.h / 2)];
}

// The full-screen picture goes on the monitor under the pointer.
void WindowPresenter::ChooseFullScreenMonitor(const MonitorLayout& monitors) {
  int x = 0, y = 0;
  window_.Pointer(x, y);
  full_screen_monitor_ = monitors.monitors[MonitorAt(monitors, x, y)];
}

int WindowPresenter::ShownHeightNow() const {
  return picture::ShownHeight(kFrameWidth, picture::PictureHeight(machine::g_screen),
                              picture_.SquarePixels());
}

bool WindowPresenter::MakeWindow(bool pop_up, std::string& error) {
  CloseWindow();
  picture_area_ = {};
  covering_ = false;
  spanning_ = false;
  PixelRect place;
  bool asked_full_screen = false;
  if (pop_up) {
    monitors_ = window_.Monitors();
    place = monitors_.screen;
  } else {
    // Made where the graphics screen, which a run shows first, goes: on the
    // primary monitor, else the one under the pointer. A text screen first
    // refits it before it shows.
    const MonitorLayout layout = window_.Monitors();
    PixelRect monitor = layout.primary;
    if (monitor.w <= 0) {
      int x = 0, y = 0;
      window_.Pointer(x, y);
      monitor = layout.monitors[MonitorAt(layout, x, y)];
    }
    place = FittedPlace(monitor, machine::kGraphicsHeight);
    if (full_screen_) {
      ChooseFullScreenMonitor(layout);
      if (window_.WindowManagerRunning()) {
        // Its window manager makes it so as it maps it, on the monitor it
        // is on (or over all of them, where the manager spans).
        asked_full_screen = true;
        place = FittedPlace(full_screen_monitor_, machine::kGraphicsHeight);
        spanning_ = layout.monitors.size() > 1 && window_.WindowManagerSpansMonitors() &&
                    EdgeMonitors(window_.Connection(), edge_monitors_);
      } else {
        place = layout.screen;  // nobody would grant full screen: the window covers the screen
        covering_ = true;
      }
    }
  }
  if (!window_.Create(place, pop_up, asked_full_screen)) {
    error = "cannot open a window: the display refused to make one";
    return false;
  }
  if (spanning_) window_.SpanFullScreenOver(edge_monitors_);
  pop_up_ = pop_up;
  shown_ = false;
  exposed_ = false;
  painted_ = false;
  painted_by_server_ = false;
  if (pop_up_) {
    window_.WatchScreen();
    PlacePicture();
  }
  picture_.RedrawAll();
  return true;
}

void WindowPresenter::CloseWindow() {
  if (scaled_by_server_.IsOpen()) picture_.ShareFrame(nullptr);
  scaled_by_server_.Close();
  image_.Close();
  window_.Destroy();
  shown_ = false;
  exposed_ = false;
  pop_up_ = false;
  covering_ = false;
  spanning_ = false;
  painted_ = false;
}

// The pop-up's picture goes on the monitor under the pointer, the one the
// user is looking at.
void WindowPresenter::PlacePicture() {
  int x = 0, y = 0;
  window_.Pointer(x, y);
  const PixelRect& monitor = monitors_.monitors[MonitorAt(monitors_, x, y)];
  picture_area_ = {monitor.x - monitors_.screen.x, monitor.y - monitors_.screen.y, monitor.w,
                   monitor.h};
  needs_render_ = true;
}

void WindowPresenter::ScreenChanged() {
  if (!pop_up_) return;
  MonitorLayout now_read = window_.Monitors();
  if (SameLayout(now_read, monitors_)) return;
  monitors_ = now_read;
  window_.MoveResize(monitors_.screen);
  PlacePicture();
}

void WindowPresenter::Hide() {
  window_.Hide();
}

void WindowPresenter::ToggleFullScreen() {
  if (!window_.Exists() || pop_up_) return;
  full_screen_ = !full_screen_;
  if (shown_) ApplyFullScreen();
  needs_render_ = true;
}

// Full screen covers every monitor, the picture on the one under the
// pointer. It is asked of the window manager, to span the monitors where it
// can; without one nobody would grant it, so the window covers the screen
// by its own size, as the resident pop-up does.
void WindowPresenter::ApplyFullScreen() {
  spanning_ = false;
  if (full_screen_) {
    const MonitorLayout monitors = window_.Monitors();
    ChooseFullScreenMonitor(monitors);
    if (!window_.WindowManagerRunning()) {
      window_.MoveResize(monitors.screen);
      covering_ = true;
    } else {
      spanning_ = monitors.monitors.size() > 1 && window_.WindowManagerSpansMonitors() &&
                  EdgeMonitors(window_.Connection(), edge_monitors_);
      window_.SetFullScreen(true);
      if (spanning_) window_.SpanFullScreenOver(edge_monitors_);
    }
  } else if (covering_) {
    covering_ = false;
    window_.MoveResize(FittedPlace(full_screen_monitor_, ShownHeightNow()));
  } else {
    window_.SetFullScreen(false);
  }
  needs_render_ = true;
}

// The full-screen picture goes where its monitor lies in the window, which
// may cover that monitor alone (a manager that spans nothing): then, and
// out of full screen, the picture has the whole window.
void WindowPresenter::PlaceFullScreenPicture() {
  PixelRect area;
  if (full_screen_) {
    const PixelRect window = window_.Place();
    const PixelRect on = Intersection(full_screen_monitor_, window);
    if (on.w > 0 && (on.w != window.w || on.h != window.h)) {
      area = {on.x - window.x, on.y - window.y, on.w, on.h};
    }
  }
  if (area != picture_area_) {
    picture_area_ = area;
    needs_render_ = true;
  }
}

CursorMark WindowPresenter::CursorAt(int64_t now_us) const {
  return picture::VisibleCursor(machine::g_screen,
                                (now_us - blink_epoch_us_) / kBlinkHalfMicros % 2 == 0);
}

bool WindowPresenter::NeedsFrame(int64_t now_us) const {
  return needs_render_ || picture_.Outdated(CursorAt(now_us));
}

// When the blinking cursor next turns on or off (never while none shows).
int64_t WindowPresenter::NextBlinkChange(int64_t now_us) const {
  if (machine::g_screen.graphics || !machine::g_screen.cursor_visible) return kNever;
  return blink_epoch_us_ + ((now_us - blink_epoch_us_) / kBlinkHalfMicros + 1) * kBlinkHalfMicros;
}

int64_t WindowPresenter::FrameWantedAt(int64_t now_us) const {
  if (!CanPresent()) return kNever;
  return NeedsFrame(now_us) ? now_us : NextBlinkChange(now_us);
}

void WindowPresenter::PresentNow() {
  if (!CanPresent()) return;
  Present(MonotonicMicros());
}

void WindowPresenter::Present(int64_t now_us) {
  if (!pop_up_) PlaceFullScreenPicture();
  if (picture_.ShapeChanged()) {
    // The picture lands elsewhere: what showed around the old one goes.
    needs_render_ = true;
    if (shown_ && !full_screen_ && !pop_up_) FitWindow(ShownHeightNow());
  }
  if (!shown_) ShowWindow();
  // What is sent before the window first shows on the screen is lost: the
  // first frame goes out at its first exposure (Exposed). A window manager
  // that was still starting may have missed the map: it is asked again.
  if (!exposed_) {
    if (now_us - shown_us_ > kMapAgainMicros) {
      window_.Show();
      shown_us_ = now_us;
    }
    return;
  }
  const FrameParts changed = picture_.Update(CursorAt(now_us));
  if (!PaintScaledByServer(changed)) PaintImage(changed);
  painted_ = true;
}

void WindowPresenter::Exposed() {
  needs_render_ = true;
  if (exposed_ || !shown_) return;
  exposed_ = true;
  // A manager that reads the span only from a window it manages already.
  if (spanning_) window_.SpanFullScreenOver(edge_monitors_);
  PresentNow();
}

// Writes the changed parts of the frame into the image of the window's size
// and sends only those parts; a new image (after a resize) or an exposed
// window gets everything again.
void WindowPresenter::PaintImage(const FrameParts& changed) {
  if (!image_.IsOpen()) image_.Open(window_.Connection(), window_.Id());
  const int w = window_.Width(), h = window_.Height();
  bool fresh = false;
  const x11_picture::ImageArea image = image_.Pixels(w, h, fresh);
  if (image.pixels == nullptr) {
    needs_render_ = true;  // try again at the next frame
    return;
  }
  const bool whole =
      needs_render_ || fresh || painted_by_server_ || w != painted_w_ || h != painted_h_;
  if (changed.Empty() && !whole) return;
  PixelRect area{0, 0, image.width, image.height};
  if (picture_area_.w > 0) {
    const PixelRect placed = Intersection(picture_area_, area);
    if (placed.w > 0) area = placed;
  }
  if (whole && (area.w != image.width || area.h != image.height)) {
    // The other monitors are black.
    for (int y = 0; y < image.height; ++y) {
      std::fill_n(image.pixels + static_cast<size_t>(y) * image.pitch, image.width, 0u);
    }
  }
  FrameParts out = picture_.Paint(changed, whole,
                                  image.pixels + static_cast<size_t>(area.y) * image.pitch + area.x,
                                  area.w, area.h, image.pitch);
  if (whole) {
    image_.Send({0, 0, image.width, image.height});
  } else {
    for (int i = 0; i < out.count; ++i) {
      PixelRect r = out.rects[static_cast<size_t>(i)];
      r.x += area.x;
      r.y += area.y;
      image_.Send(r);
    }
  }
  image_.Flush();
  painted_by_server_ = false;
  painted_w_ = w;
  painted_h_ = h;
  needs_render_ = false;
}

// Where the X server scales the picture itself: the same parts, sent at the
// frame's size. A picture shrunk to fit goes through the image.
bool WindowPresenter::PaintScaledByServer(const FrameParts& changed) {
  if (!scaled_by_server_.IsOpen()) return false;
  const int w = window_.Width(), h = window_.Height();
  PixelRect area{0, 0, w, h};
  if (picture_area_.w > 0) {
    const PixelRect placed = Intersection(picture_area_, area);
    if (placed.w > 0) area = placed;
  }
  const bool whole = needs_render_ || !painted_by_server_ || w != painted_w_ || h != painted_h_;
  if (changed.Empty() && !whole) return true;
  if (!scaled_by_server_.Present(picture_.Frame(), picture_.Height(), picture_.ShownHeight(),
                                 changed, whole, area, w, h)) {
    painted_by_server_ = false;
    return false;
  }
  picture_.SetPartCost(scaled_by_server_.PartCost());
  painted_by_server_ = true;
  // The image, if it is used again, is made at the window's size then and
  // painted whole; meanwhile it holds no memory.
  image_.Close();
  painted_w_ = w;
  painted_h_ = h;
  needs_render_ = false;
  return true;
}

// Sizes the window for the picture and centres it on its monitor; what is
// already right is left alone.
void WindowPresenter::FitWindow(int height) {
  const PixelRect place = FittedPlace(MonitorOfWindow(), height);
  if (place != window_.Place()) window_.MoveResize(place);
}

// Maps the window, sized for the picture the program starts with. Talking
// the server into scaling the picture (several round trips) is done while
// the window manager maps it.
void WindowPresenter::ShowWindow() {
  const int height = ShownHeightNow();
  if (!pop_up_ && !full_screen_ && height != machine::kGraphicsHeight) FitWindow(height);
  window_.Show();
  shown_us_ = MonotonicMicros();
  // The picture is converted straight into the memory the server scales it from.
  if (scaled_by_server_.Open(window_.Connection(), window_.Id())) {
    picture_.ShareFrame(scaled_by_server_.Pixels());
  }
  shown_ = true;
  needs_render_ = true;
}

}  // namespace glw::hosts::window
