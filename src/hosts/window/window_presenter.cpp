#include "hosts/window/window_presenter.h"

#include <algorithm>
#include <array>

#include "hosts/services/host_clock.h"
#include "hosts/window/x11_desktop.h"
#include "machine/screen.h"

namespace glw::platform::window {

using picture::CursorMark;
using picture::FrameParts;
using picture::kFrameHeight;
using picture::kFrameWidth;
using picture::PixelRect;

namespace {

constexpr const char* kWindowTitle = "GLIMWEFT(tm)";
// The PC's cursor blinks about twice a second: 16 frames on, 16 off at 70 Hz.
constexpr int64_t kBlinkHalfMicros = 16 * 1'000'000 / 70;

// A surface whose pixels are the frame's 0x..RRGGBB words.
bool FrameLikeSurface(const SDL_Surface* surface) {
  if (surface == nullptr || surface->format == nullptr) return false;
  const SDL_PixelFormat& f = *surface->format;
  return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
         f.Bmask == 0x000000FFu && surface->pitch % 4 == 0 && surface->pixels != nullptr;
}

// Where the window goes for a picture of the height: twice the frame where
// the display's usable area has room, else the frame's own size; at the
// centre of the display, as SDL centres a window.
SDL_Rect FittedPlace(int display, int height) {
  SDL_Rect usable{0, 0, 0, 0};
  int scale = 1;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w >= 2 * kFrameWidth &&
      usable.h >= 2 * height) {
    scale = 2;
  }
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(display, &bounds);
  const int w = kFrameWidth * scale, h = height * scale;
  return {bounds.x + (bounds.w - w) / 2, bounds.y + (bounds.h - h) / 2, w, h};
}

}  // namespace

WindowPresenter::WindowPresenter(bool full_screen)
    : full_screen_(full_screen), blink_epoch_us_(MonotonicMicros()) {}

bool WindowPresenter::MakeWindow(bool pop_up, std::string& error) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  // The pop-up covers the screen by its own place and size, with or without
  // a window manager. It is not made full-screen as well: a window manager
  // has nothing to change, and SDL would wait for the change (up to a tenth
  // of a second) on the way up and again on the way down.
  if (pop_up) {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_INPUT_GRABBED;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  SDL_Rect place{0, 0, 0, 0};
  picture_area_ = {0, 0, 0, 0};
  if (pop_up) {
    monitors_ = ReadMonitors();
    place = monitors_.screen;
    MonitorsMayHaveChanged(MonotonicMicros());  // what came before is in the layout
  } else {
    // Made where the graphics screen, which a run shows first, goes: showing
    // it then needs no move and no resize, each of which costs several round
    // trips to the desktop. A text screen first refits it.
    place = FittedPlace(0, kGraphicsHeight);
    place.x = place.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  }
  // A window manager would fit the pop-up to one monitor (or stack another
  // program's full-screen window over it): the pop-up places itself.
  SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, pop_up ? "1" : "0");
  window_ = SDL_CreateWindow(kWindowTitle, place.x, place.y, place.w, place.h, flags);
  SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
  if (window_ == nullptr || !OpenPresentation()) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    CloseWindow();
    return false;
  }
  pop_up_ = pop_up;
  shown_ = false;
  if (pop_up_) PlacePicture();
  picture_.RedrawAll();
  SDL_StartTextInput();
  return true;
}

void WindowPresenter::CloseWindow() {
  scaled_by_server_.Close();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  void* display = nullptr;
  unsigned long id = 0;
  const bool on_x11 = window_ != nullptr && X11WindowOf(window_, display, id);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  // A window another client destroyed makes the destruction fail: its error
  // must come while this program's handler, which lets it pass, is still in
  // place, not after SDL has put Xlib's back, which ends the process.
  if (on_x11) FinishRequests(display);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  on_surface_ = false;
  painted_ = nullptr;
  shown_ = false;
  pop_up_ = false;
  covering_ = false;
  CloseMonitorReading();
}

// The pop-up's picture goes on the monitor under the pointer, the one the
// user is looking at.
void WindowPresenter::PlacePicture() {
  int x = 0, y = 0;
  PointerPosition(x, y);
  const SDL_Rect& monitor = monitors_.monitors[MonitorAt(monitors_, x, y)];
  picture_area_ = {monitor.x - monitors_.screen.x, monitor.y - monitors_.screen.y, monitor.w,
                   monitor.h};
  needs_render_ = true;
}

void WindowPresenter::FollowMonitors(int64_t now_us) {
  if (!pop_up_ || !MonitorsMayHaveChanged(now_us)) return;
  MonitorLayout now_read = ReadMonitors();
  if (SameLayout(now_read, monitors_)) return;
  monitors_ = now_read;
  SDL_SetWindowPosition(window_, monitors_.screen.x, monitors_.screen.y);
  SDL_SetWindowSize(window_, monitors_.screen.w, monitors_.screen.h);
  PlacePicture();
}

void WindowPresenter::Hide() {
  if (window_ != nullptr) SDL_HideWindow(window_);
}

// The window's own surface where it holds the frame's pixels, else SDL's
// renderer with one streamed texture.
bool WindowPresenter::OpenPresentation() {
  on_surface_ = FrameLikeSurface(SDL_GetWindowSurface(window_));
  painted_ = nullptr;
  painted_by_server_ = false;
  if (on_surface_) {
    void* display = nullptr;
    unsigned long id = 0;
    if (X11WindowOf(window_, display, id)) scaled_by_server_.Open(display, id);
    return true;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
  }
  return texture_ != nullptr;
}

bool WindowPresenter::CanPresent() const {
  return window_ != nullptr && (on_surface_ || renderer_ != nullptr);
}

void WindowPresenter::ToggleFullScreen() {
  if (window_ == nullptr || pop_up_) return;
  full_screen_ = !full_screen_;
  if (shown_) ApplyFullScreen();
  needs_render_ = true;
}

// Full screen covers every monitor, the picture on the one under the
// pointer. It is asked of the window manager, to span the monitors where it
// can; without one nobody would grant it, so the window covers the screen
// by its own size and loses its border, as the resident pop-up does.
void WindowPresenter::ApplyFullScreen() {
  spanning_ = false;
  if (full_screen_) {
    const MonitorLayout monitors = ReadMonitors();
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    full_screen_monitor_ = monitors.monitors[MonitorAt(monitors, x, y)];
    if (!WindowManagerRunning(window_)) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowSize(window_, monitors.screen.w, monitors.screen.h);
      SDL_SetWindowPosition(window_, monitors.screen.x, monitors.screen.y);
      covering_ = true;
    } else {
      spanning_ = monitors.monitors.size() > 1 && WindowManagerSpansMonitors(window_) &&
                  EdgeMonitors(edge_monitors_);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      if (spanning_) SpanFullScreenOver(window_, edge_monitors_);
    }
  } else if (covering_) {
    covering_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    FitWindow(picture_.ShownHeight());
  } else {
    SDL_SetWindowFullscreen(window_, 0);
  }
  needs_render_ = true;
}

// The full-screen picture goes where its monitor lies in the window, which
// may cover that monitor alone (a manager that spans nothing): then, and
// out of full screen, the picture has the whole window.
void WindowPresenter::PlaceFullScreenPicture() {
  SDL_Rect area{0, 0, 0, 0};
  if (full_screen_) {
    SDL_Rect window{0, 0, 0, 0}, on{0, 0, 0, 0};
    SDL_GetWindowPosition(window_, &window.x, &window.y);
    SDL_GetWindowSize(window_, &window.w, &window.h);
    if (SDL_IntersectRect(&full_screen_monitor_, &window, &on) == SDL_TRUE &&
        (on.w != window.w || on.h != window.h)) {
      area = {on.x - window.x, on.y - window.y, on.w, on.h};
    }
  }
  if (area.x != picture_area_.x || area.y != picture_area_.y || area.w != picture_area_.w ||
      area.h != picture_area_.h) {
    picture_area_ = area;
    needs_render_ = true;
  }
}

CursorMark WindowPresenter::CursorAt(int64_t now_us) const {
  return picture::VisibleCursor(g_screen, (now_us - blink_epoch_us_) / kBlinkHalfMicros % 2 == 0);
}

bool WindowPresenter::NeedsFrame(int64_t now_us) const {
  return needs_render_ || picture_.Outdated(CursorAt(now_us));
}

// When the blinking cursor next turns on or off (never while none shows).
int64_t WindowPresenter::NextBlinkChange(int64_t now_us) const {
  if (g_screen.graphics || !g_screen.cursor_visible) return kNever;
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
    if (shown_ && !full_screen_ && !pop_up_) {
      FitWindow(picture::ShownHeight(kFrameWidth, picture::PictureHeight(g_screen),
                                     picture_.SquarePixels()));
    }
  }
  const FrameParts changed = picture_.Update(CursorAt(now_us));
  if (!shown_) ShowWindow(picture_.ShownHeight());
  if (on_surface_) {
    PaintSurface(changed);
  } else {
    Render(changed);
  }
}

// Writes the changed parts of the frame into the window's surface and sends
// only those parts to the desktop, all in one request; a new surface (after a
// resize, a switch to full screen or a lost one) or an exposed window gets
// everything again.
void WindowPresenter::PaintSurface(const FrameParts& changed) {
  if (PaintScaledByServer(changed)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!FrameLikeSurface(surface)) {
    needs_render_ = true;  // try again at the next frame
    return;
  }
  const bool whole =
      needs_render_ || surface != painted_ || surface->w != painted_w_ || surface->h != painted_h_;
  if (changed.Empty() && !whole) return;
  const bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) {
    needs_render_ = true;
    return;
  }
  uint32_t* pixels = static_cast<uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  SDL_Rect area{0, 0, surface->w, surface->h};
  SDL_Rect placed;
  if (picture_area_.w > 0 && SDL_IntersectRect(&picture_area_, &area, &placed) == SDL_TRUE) {
    area = placed;
  }
  if (whole && (area.w != surface->w || area.h != surface->h)) {
    // The other monitors are black.
    for (int y = 0; y < surface->h; ++y) std::fill_n(pixels + y * pitch, surface->w, 0u);
  }
  FrameParts out =
      picture_.Paint(changed, whole, pixels + area.y * pitch + area.x, area.w, area.h, pitch);
  for (int i = 0; i < out.count; ++i) {
    out.rects[static_cast<size_t>(i)].x += area.x;
    out.rects[static_cast<size_t>(i)].y += area.y;
  }
  if (locked) SDL_UnlockSurface(surface);
  int sent = 0;
  if (whole) {
    sent = SDL_UpdateWindowSurface(window_);
  } else if (!out.Empty()) {
    std::array<SDL_Rect, picture::kMostFrameParts> rects;
    for (int i = 0; i < out.count; ++i) {
      const PixelRect& r = out.rects[static_cast<size_t>(i)];
      rects[static_cast<size_t>(i)] = SDL_Rect{r.x, r.y, r.w, r.h};
    }
    sent = SDL_UpdateWindowSurfaceRects(window_, rects.data(), out.count);
  }
  painted_ = surface;
  painted_w_ = surface->w;
  painted_h_ = surface->h;
  needs_render_ = sent != 0;  // a surface lost on the way is painted whole again
}

// Where the X server scales the picture itself: the same parts, sent at the
// frame's size. A picture shrunk to fit goes through the surface.
bool WindowPresenter::PaintScaledByServer(const FrameParts& changed) {
  if (!scaled_by_server_.IsOpen()) return false;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  SDL_Rect area{0, 0, w, h};
  SDL_Rect placed;
  if (picture_area_.w > 0 && SDL_IntersectRect(&picture_area_, &area, &placed) == SDL_TRUE) {
    area = placed;
  }
  const bool whole = needs_render_ || !painted_by_server_ || w != painted_w_ || h != painted_h_;
  if (changed.Empty() && !whole) return true;
  if (!scaled_by_server_.Present(picture_.Frame(), picture_.Height(), picture_.ShownHeight(),
                                 changed, whole, PixelRect{area.x, area.y, area.w, area.h}, w, h)) {
    painted_by_server_ = false;
    return false;
  }
  picture_.SetPartCost(scaled_by_server_.PartCost());
  painted_by_server_ = true;
  // A surface painted before (at a size the server could not scale to) is
  // made again at the window's size now: its buffer follows the window down.
  if (painted_ != nullptr) SDL_GetWindowSurface(window_);
  painted_ = nullptr;  // the surface, if it is used again, is painted whole
  painted_w_ = w;
  painted_h_ = h;
  needs_render_ = false;
  return true;
}

// Streams the changed parts into the texture and shows the frame at the
// largest whole scale that fits, centred on black (its rows stretched to
// 4:3 by the renderer's nearest-neighbour sampling).
void WindowPresenter::Render(const FrameParts& changed) {
  const uint32_t* frame = picture_.Frame();
  for (int i = 0; i < changed.count; ++i) {
    const PixelRect& r = changed.rects[static_cast<size_t>(i)];
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(texture_, &rect, &frame[static_cast<size_t>(r.y) * kFrameWidth + r.x],
                      kFrameWidth * static_cast<int>(sizeof(uint32_t)));
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_Rect area{0, 0, out_w, out_h};
  if (picture_area_.w > 0) area = picture_area_;
  SDL_Rect source{0, 0, kFrameWidth, picture_.Height()};
  const picture::PictureLayout layout =
      picture::FitPicture(area.w, area.h, kFrameWidth, picture_.ShownHeight());
  SDL_Rect target{area.x + layout.target.x, area.y + layout.target.y, layout.target.w,
                  layout.target.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (target.w != out_w || target.h != out_h) SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &source, &target);
  SDL_RenderPresent(renderer_);
  needs_render_ = false;
}

// Sizes the window for the picture and centres it on its display. SDL waits
// for the desktop to carry out each move and resize: what is already right
// is left alone.
void WindowPresenter::FitWindow(int height) {
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  const SDL_Rect place = FittedPlace(display, height);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  const bool resize = w != place.w || h != place.h;
  if (resize) SDL_SetWindowSize(window_, place.w, place.h);
  if (resize || x != place.x || y != place.y) {
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
}

void WindowPresenter::ShowWindow(int height) {
  if (!pop_up_) {
    FitWindow(height);
    if (full_screen_) ApplyFullScreen();
  }
  SDL_ShowWindow(window_);
  // A manager that reads the span only from a window it manages already.
  if (spanning_) SpanFullScreenOver(window_, edge_monitors_);
  if (pop_up_) {
    SDL_RaiseWindow(window_);
    // Without a window manager nobody else gives the window the focus.
    SDL_SetWindowInputFocus(window_);
    SDL_SetWindowGrab(window_, SDL_TRUE);
    SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  }
  shown_ = true;
  needs_render_ = true;
}

}  // namespace glw::platform::window
