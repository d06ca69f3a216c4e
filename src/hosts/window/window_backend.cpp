#include "hosts/window/window_backend.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "hosts/registry.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/quit_signals.h"
#include "hosts/window/window_host.h"
#include "machine/screen.h"

namespace glw::platform {

namespace window {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr const char* kWindowTitle = "GLIMWEFT(tm)";
constexpr auto kFramePeriod = microseconds(1'000'000 / 60);
// The PC's cursor blinks about twice a second: 16 frames on, 16 off at 70 Hz.
constexpr auto kBlinkHalfPeriod = microseconds(16 * 1'000'000 / 70);
// The longest sleep between two looks at the desktop's events where its
// connection cannot be waited on.
constexpr auto kLongestSleep = kFramePeriod;
// Sleeps shorter than this overshoot by more than they last; spin instead.
constexpr auto kShortestSleep = microseconds(100);
// A program that runs no pattern, draws nothing and gets no key for this
// long waits in a menu: its key polls then come on a grid of the wall
// clock, fine enough for its tick counts and its clock (which turns at the
// half second), instead of at the pace.
constexpr auto kIdleAfter = milliseconds(100);
constexpr int64_t kIdleGridMicros = 50'000;
// How far past a grid line the poll comes, so that the clock has turned.
constexpr int64_t kIdleGridMarginMicros = 300;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool IsColorType(int monitor_type) {
  return monitor_type == 3 || monitor_type == 5 || monitor_type == 7 || monitor_type == 9 ||
         monitor_type == 10;
}

void PrepareSdl() {
  // The program's own handlers turn SIGINT and SIGTERM into a quit request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole-number scaling, crisp
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's own surface, not a texture in GL: on a software GL that
  // costs a whole-window copy a frame, where the surface sends only what
  // changed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// A surface whose pixels are the frame's 0x..RRGGBB words.
bool FrameLikeSurface(const SDL_Surface* surface) {
  if (surface == nullptr || surface->format == nullptr) return false;
  const SDL_PixelFormat& f = *surface->format;
  return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
         f.Bmask == 0x000000FFu && surface->pitch % 4 == 0 && surface->pixels != nullptr;
}

// The screen under the pointer (the one the user is looking at), whole.
SDL_Rect PopUpBounds() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  SDL_Rect bounds{0, 0, kGraphicsWidth, 25 * kCellHeight};
  SDL_Rect first = bounds;
  const int displays = SDL_GetNumVideoDisplays();
  for (int display = 0; display < displays; ++display) {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(display, &screen) != 0) continue;
    if (display == 0) first = screen;
    SDL_Point pointer{x, y};
    if (SDL_PointInRect(&pointer, &screen)) return screen;
  }
  return first;
}

void SleepFor(WindowBackend::Clock::duration span) {
  if (span <= WindowBackend::Clock::duration::zero()) return;
  if (span < kShortestSleep) {
    auto end = WindowBackend::Clock::now() + span;
    while (WindowBackend::Clock::now() < end) {
    }
    return;
  }
  std::this_thread::sleep_for(span);
}

}  // namespace

WindowBackend::WindowBackend(const PlatformOptions& options)
    : options_(options),
      pace_period_(options.pace > 0 ? duration_cast<Clock::duration>(microseconds(
                                          (1'000'000 + options.pace / 2) / options.pace))
                                    : Clock::duration::zero()),
      full_screen_(options.fullscreen),
      frame_(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF000000u),
      text_colors_(TextColors(false)),
      graphics_colors_(GraphicsColors(kDefaultPalette)) {
  ResetScreen(TextRows(), TextVideoMode());
  auto now = Clock::now();
  blink_epoch_ = now;
  last_present_ = now - kFramePeriod;
  last_poll_ = now - pace_period_;
  last_change_ = now;
  last_key_ = now;
}

WindowBackend::~WindowBackend() {
  Shutdown();
}

bool WindowBackend::Open(std::string& error) {
  if (!StartVideo(error) || !MakeWindow(false, error)) {
    StopVideo();
    SDL_Quit();
    return false;
  }
  InstallQuitSignals();
  return true;
}

bool WindowBackend::StartVideo(std::string& error) {
  if (video_) return true;
  PrepareSdl();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  video_ = true;
  return true;
}

bool WindowBackend::MakeWindow(bool pop_up, std::string& error) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (pop_up) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
             SDL_WINDOW_INPUT_GRABBED;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 kGraphicsWidth, 25 * kCellHeight};
  // A window manager makes the pop-up full-screen; without one the window
  // must cover the screen by its own size.
  if (pop_up) place = PopUpBounds();
  window_ = SDL_CreateWindow(kWindowTitle, place.x, place.y, place.w, place.h, flags);
  if (window_ == nullptr || !OpenPresentation()) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    CloseWindow();
    return false;
  }
  pop_up_ = pop_up;
  shown_ = false;
  full_redraw_ = true;
  SDL_StartTextInput();
  return true;
}

void WindowBackend::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  on_surface_ = false;
  painted_ = nullptr;
  connection_fd_ = -2;
  shown_ = false;
  pop_up_ = false;
}

// The window's own surface where it holds the frame's pixels, else SDL's
// renderer with one streamed texture.
bool WindowBackend::OpenPresentation() {
  on_surface_ = FrameLikeSurface(SDL_GetWindowSurface(window_));
  painted_ = nullptr;
  if (on_surface_) return true;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
  }
  return texture_ != nullptr;
}

bool WindowBackend::CanPresent() const {
  return window_ != nullptr && (on_surface_ || renderer_ != nullptr);
}

void WindowBackend::StopVideo() {
  CloseWindow();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_ = false;
}

void WindowBackend::MonitorTypeChosen(int monitor_type) {
  monochrome_ = !IsColorType(monitor_type);
  text_colors_ = TextColors(monochrome_);
  // A monochrome adapter's text mode is mode 7.
  if (monochrome_ && !g_screen.graphics) g_screen.video_mode = 7;
  full_redraw_ = true;
}

int64_t WindowBackend::TimeOfDayMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  int64_t seconds = (int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec;
  return (seconds * 1'000'000 + now.tv_nsec / 1000) % kMicrosPerDay;
}

CalendarDate WindowBackend::Today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

// ---- keys --------------------------------------------------------------

void WindowBackend::Push(KeyText key) {
  if (key_count_ == kKeyQueueSize) return;  // a full PC buffer drops the key too
  keys_[(key_head_ + key_count_) % kKeyQueueSize] = key;
  ++key_count_;
}

bool WindowBackend::PollKeyText(KeyText& key) {
  Clock::time_point now = Clock::now();
  if (g_screen.changes.version != seen_version_) {
    seen_version_ = g_screen.changes.version;
    last_change_ = now;
  }
  const Clock::time_point paced =
      pace_period_ > Clock::duration::zero() ? std::max(now, last_poll_ + pace_period_) : now;
  const bool waiting = !stepped_ && key_count_ == 0 && now - last_change_ >= kIdleAfter &&
                       now - last_key_ >= kIdleAfter;
  stepped_ = false;
  if (waiting) {
    SleepUntil(std::max(paced, NextIdleLook(now)), paced);
  } else {
    SleepUntil(paced);
  }
  last_poll_ = Clock::now();
  if (key_count_ == 0) return false;
  last_key_ = last_poll_;
  key = keys_[key_head_];
  key_head_ = (key_head_ + 1) % kKeyQueueSize;
  --key_count_;
  return true;
}

void WindowBackend::Wait(int64_t micros) {
  SleepUntil(Clock::now() + microseconds(std::max<int64_t>(micros, 0)));
}

// The next poll of a program waiting in a menu: just past the next line of a
// grid on the wall clock.
WindowBackend::Clock::time_point WindowBackend::NextIdleLook(Clock::time_point now) const {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  const int64_t into = wall.tv_nsec / 1000 % kIdleGridMicros;
  return now + microseconds(kIdleGridMicros - into + kIdleGridMarginMicros);
}

// When the blinking cursor next turns on or off (never while none shows).
WindowBackend::Clock::time_point WindowBackend::NextBlinkChange(Clock::time_point now) const {
  if (g_screen.graphics || !g_screen.cursor_visible) return Clock::time_point::max();
  return blink_epoch_ + ((now - blink_epoch_) / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod;
}

// Pumps events and presents at least once, then until the deadline, waking
// for each frame that is due and for each event. From key_from on, a key in
// the queue ends the sleep early.
void WindowBackend::SleepUntil(Clock::time_point deadline, Clock::time_point key_from) {
  bool look = true;
  while (true) {
    if (look) PumpEvents();
    // Talking to the desktop may have read its next events: take them too.
    if (RefreshIfDue()) PumpEvents();
    Clock::time_point now = Clock::now();
    if (now >= deadline || QuitSignalled()) return;
    Clock::time_point wake = deadline;
    if (key_count_ > 0) {
      if (now >= key_from) return;
      wake = std::min(wake, key_from);
    }
    if (CanPresent() && !quitting_) {
      Clock::time_point frame = NeedsFrame(now) ? now : NextBlinkChange(now);
      if (frame != Clock::time_point::max()) {
        wake = std::min(wake, std::max(frame, last_present_ + kFramePeriod));
      }
    }
    look = WaitForEvents(now, wake);
  }
}

// The desktop's connection, where the video driver has one to wait on.
int WindowBackend::ConnectionFd() {
  if (connection_fd_ != -2) return connection_fd_;
  connection_fd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
    connection_fd_ = ConnectionNumber(info.info.x11.display);
  }
#endif
  return connection_fd_;
}

// Sleeps until the wake time, or until the desktop or a quit signal has
// something to say. False when the desktop's connection was watched and
// stayed silent: the events were all taken before, so none can be waiting.
bool WindowBackend::WaitForEvents(Clock::time_point now, Clock::time_point wake) {
  Clock::duration span = wake - now;
  if (span <= Clock::duration::zero()) return true;
  if (span < kShortestSleep) {
    SleepFor(span);
    return true;
  }
  pollfd fds[2];
  nfds_t count = 0;
  bool watched = false;
  if (QuitSignalFd() >= 0) fds[count++] = pollfd{QuitSignalFd(), POLLIN, 0};
  if (video_) {
    const int fd = ConnectionFd();
    if (fd >= 0) {
      fds[count++] = pollfd{fd, POLLIN, 0};
      watched = true;
    } else {
      span = std::min<Clock::duration>(span, kLongestSleep);  // events must be looked for
    }
  }
  if (count == 0) {
    SleepFor(span);
    return true;
  }
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
  timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                   static_cast<long>(nanos % 1'000'000'000)};
  return ::ppoll(fds, count, &timeout, nullptr) != 0 || !watched;
}

void WindowBackend::PumpEvents() {
  if (!video_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (QuitSignalled()) Quit();
}

void WindowBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          needs_render_ = true;  // the whole window again, letterbox and all
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      full_redraw_ = true;
      break;
    case SDL_KEYDOWN: {
      KeyDownMeaning meaning = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      key_down_taken_ =
          meaning.kind == KeyDownMeaning::Kind::kKey && KeyDownMayTypeText(event.key.keysym.sym);
      if (meaning.kind == KeyDownMeaning::Kind::kToggleFullScreen) {
        if (!event.key.repeat) ToggleFullScreen();
      } else if (meaning.kind == KeyDownMeaning::Kind::kKey) {
        Push(meaning.key);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      if (key_down_taken_) {
        key_down_taken_ = false;
        break;
      }
      std::string_view text(event.text.text);
      KeyText key;
      while (NextTextKey(text, key)) Push(key);
      break;
    }
    default:
      break;
  }
}

void WindowBackend::ToggleFullScreen() {
  if (window_ == nullptr || pop_up_) return;
  full_screen_ = !full_screen_;
  if (shown_) SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  needs_render_ = true;
}

bool WindowBackend::QuitSignalled() {
  return closed_ || QuitSignalArrived();
}

// The program leaves through its normal path; nothing more of it is shown.
void WindowBackend::Quit() {
  if (quitting_) return;
  quitting_ = true;
  if (window_ != nullptr) SDL_HideWindow(window_);
  tones_.Stop();
}

// ---- presentation ----------------------------------------------------------

int WindowBackend::SurfaceHeight() const {
  return g_screen.graphics ? kGraphicsHeight : std::clamp(g_screen.rows, 1, kMaxRows) * kCellHeight;
}

WindowBackend::CursorMark WindowBackend::CursorAt(Clock::time_point now) const {
  const ScreenState& s = g_screen;
  if (s.graphics || !s.cursor_visible) return {};
  if ((now - blink_epoch_) / kBlinkHalfPeriod % 2 != 0) return {};
  int row = s.cursor_row, col = s.cursor_col;
  if (col > kColumns) {  // the move to the next row is pending
    if (row >= s.rows) return {};
    ++row;
    col = 1;
  }
  if (row < 1 || row > s.rows || col < 1) return {};
  return {row, col};
}

bool WindowBackend::NeedsFrame(Clock::time_point now) const {
  return g_screen.changes.Any() || full_redraw_ || needs_render_ ||
         g_screen.graphics != drawn_graphics_ || SurfaceHeight() != drawn_height_ ||
         CursorAt(now) != drawn_cursor_;
}

// True when a frame went out.
bool WindowBackend::RefreshIfDue() {
  if (!CanPresent() || quitting_) return false;
  Clock::time_point now = Clock::now();
  if (now - last_present_ < kFramePeriod || !NeedsFrame(now)) return false;
  Present(now);
  return true;
}

void WindowBackend::PresentNow() {
  if (!CanPresent()) return;
  Present(Clock::now());
}

void WindowBackend::Present(Clock::time_point now) {
  const int height = SurfaceHeight();
  if (g_screen.graphics != drawn_graphics_ || height != drawn_height_) {
    full_redraw_ = true;
    if (shown_ && !full_screen_ && !pop_up_) FitWindow(height);
  }
  PixelRect changed = Convert(CursorAt(now));
  drawn_graphics_ = g_screen.graphics;
  drawn_height_ = height;
  if (!shown_) ShowWindow(height);
  if (on_surface_) {
    PaintSurface(changed);
  } else {
    if (changed.w > 0) {
      SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
      SDL_UpdateTexture(texture_, &rect,
                        &frame_[static_cast<size_t>(changed.y) * kFrameWidth + changed.x],
                        kFrameWidth * static_cast<int>(sizeof(uint32_t)));
    }
    Render();
  }
  last_present_ = now;
}

// Converts what changed into the frame; returns the frame rectangle it wrote.
PixelRect WindowBackend::Convert(CursorMark cursor) {
  ScreenState& s = g_screen;
  ScreenChanges& changes = s.changes;
  const bool full = full_redraw_ || changes.mode;
  int x0 = kFrameWidth, y0 = kFrameHeight, x1 = -1, y1 = -1;
  if (s.graphics) {
    if (full || changes.palette) {
      graphics_colors_ = GraphicsColors(s.palette);
      ConvertPixels(s, 0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1, graphics_colors_,
                    frame_.data());
      x0 = y0 = 0;
      x1 = kGraphicsWidth - 1;
      y1 = kGraphicsHeight - 1;
    } else if (changes.x_max >= 0) {
      x0 = std::max(changes.x_min, 0);
      y0 = std::max(changes.y_min, 0);
      x1 = std::min(changes.x_max, kGraphicsWidth - 1);
      y1 = std::min(changes.y_max, kGraphicsHeight - 1);
      if (x0 <= x1 && y0 <= y1) ConvertPixels(s, x0, y0, x1, y1, graphics_colors_, frame_.data());
    }
  } else {
    uint64_t rows = full ? ~uint64_t{0} : changes.dirty_rows;
    if (cursor != drawn_cursor_) {
      if (drawn_cursor_.row > 0) rows |= uint64_t{1} << (drawn_cursor_.row - 1);
      if (cursor.row > 0) rows |= uint64_t{1} << (cursor.row - 1);
    }
    for (int row = 1; row <= s.rows; ++row) {
      if ((rows >> (row - 1) & 1) == 0) continue;
      ConvertTextRow(s, row, text_colors_, row == cursor.row ? cursor.col : 0, frame_.data());
      x0 = 0;
      x1 = kFrameWidth - 1;
      y0 = std::min(y0, (row - 1) * kCellHeight);
      y1 = std::max(y1, row * kCellHeight - 1);
    }
  }
  drawn_cursor_ = cursor;
  changes.Clear();
  full_redraw_ = false;
  if (x1 < x0 || y1 < y0) return {};
  return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Writes the changed part of the frame into the window's surface and sends
// only that part to the desktop; a new surface (after a resize, a switch to
// full screen or a lost one) or an exposed window gets everything again.
void WindowBackend::PaintSurface(PixelRect changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!FrameLikeSurface(surface)) {
    needs_render_ = true;  // try again at the next frame
    return;
  }
  const bool whole =
      needs_render_ || surface != painted_ || surface->w != painted_w_ || surface->h != painted_h_;
  const PictureLayout layout = FitPicture(surface->w, surface->h, kFrameWidth, drawn_height_);
  if (whole) changed = PixelRect{0, 0, kFrameWidth, drawn_height_};
  if (changed.w <= 0 && !whole) return;
  const bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) {
    needs_render_ = true;
    return;
  }
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  if (whole) ClearLetterbox(layout, surface->w, surface->h, pixels, pitch);
  PixelRect out =
      ScalePicture(frame_.data(), kFrameWidth, drawn_height_, changed, layout, pixels, pitch);
  if (locked) SDL_UnlockSurface(surface);
  int sent = 0;
  if (whole) {
    sent = SDL_UpdateWindowSurface(window_);
  } else if (out.w > 0) {
    SDL_Rect rect{out.x, out.y, out.w, out.h};
    sent = SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  painted_ = surface;
  painted_w_ = surface->w;
  painted_h_ = surface->h;
  needs_render_ = sent != 0;  // a surface lost on the way is painted whole again
}

// The frame at the largest whole scale that fits, centred on black.
void WindowBackend::Render() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const int height = drawn_height_;
  SDL_Rect source{0, 0, kFrameWidth, height};
  const PictureLayout layout = FitPicture(out_w, out_h, kFrameWidth, height);
  SDL_Rect target{layout.target.x, layout.target.y, layout.target.w, layout.target.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (target.w != out_w || target.h != out_h) SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &source, &target);
  SDL_RenderPresent(renderer_);
  needs_render_ = false;
}

// Twice the surface's size where the desktop has room, else its own size.
void WindowBackend::FitWindow(int height) {
  SDL_Rect usable{0, 0, 0, 0};
  int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  int scale = 1;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w >= 2 * kFrameWidth &&
      usable.h >= 2 * height) {
    scale = 2;
  }
  SDL_SetWindowSize(window_, kFrameWidth * scale, height * scale);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void WindowBackend::ShowWindow(int height) {
  if (!pop_up_) {
    FitWindow(height);
    if (full_screen_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_ShowWindow(window_);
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

// ---- speaker ---------------------------------------------------------------

void WindowBackend::ToneOn(int hz, int /*ticks*/) {
  if (!quitting_) tones_.Start(hz);
}

void WindowBackend::ToneOff() {
  tones_.Stop();
}

// ---- resident mode -------------------------------------------------------

void WindowBackend::ResidentDetach() {
  tones_.Close();
  StopVideo();
  SDL_Quit();
  key_count_ = 0;
}

void WindowBackend::ResidentPopUp() {
  std::string error;
  CloseWindow();
  if (!StartVideo(error) || !MakeWindow(true, error)) {
    std::fprintf(stderr, "GLIMWEFT(tm): %s\n", error.c_str());
    return;
  }
  key_count_ = 0;
  key_down_taken_ = false;
  quitting_ = false;
  PresentNow();
}

void WindowBackend::ResidentPopDown() {
  if (window_ != nullptr) {
    SDL_SetWindowKeyboardGrab(window_, SDL_FALSE);
    SDL_SetWindowGrab(window_, SDL_FALSE);
  }
  tones_.Stop();
  StopVideo();
  key_count_ = 0;
}

// ---- the rest --------------------------------------------------------------

void WindowBackend::ShellLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void WindowBackend::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  tones_.Close();
  StopVideo();
  SDL_Quit();
  RestoreQuitSignals();
  std::fflush(stdout);
}

}  // namespace window

#if defined(__SANITIZE_ADDRESS__)
// The D-Bus connection that SDL opens for the desktop keeps a buffer past
// SDL_Quit; it is not this program's leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

bool WindowDisplayReachable() {
  if (!window::EnvironmentSet("DISPLAY") && !window::EnvironmentSet("WAYLAND_DISPLAY")) {
    return false;
  }
  window::PrepareSdl();
  bool reachable = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_Quit();
  return reachable;
}

std::unique_ptr<Backend> MakeWindowBackend(const PlatformOptions& options, std::string& error) {
  // A driver named outright (say the offscreen one) needs no desktop.
  if (!window::EnvironmentSet("SDL_VIDEODRIVER") && !window::EnvironmentSet("DISPLAY") &&
      !window::EnvironmentSet("WAYLAND_DISPLAY")) {
    error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  auto backend = std::make_unique<window::WindowBackend>(options);
  if (!backend->Open(error)) return nullptr;
  return backend;
}

extern const HostEntry kHost_window{.name = "window",
                                    .auto_order = 1,
                                    .usable_here = WindowDisplayReachable,
                                    .make = MakeWindowBackend,
                                    .resident_layer = "x11"};

}  // namespace glw::platform
