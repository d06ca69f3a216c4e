// The window that shows the screen model, and how the model's picture
// reaches it: converted by picture::ScreenPicture, then, only the parts that
// changed, either sent at the frame's size to an X server that scales them
// itself (X11ScaledPicture), or written scaled into the window's own surface
// (a picture shrunk to fit, a server without RENDER), or, where the window
// has no surface of its own, streamed into one texture that SDL's renderer
// scales. A frame goes out at most sixty times a second, when
// something changed or the cursor blinked. The resident pop-up is one
// window over the whole screen, which the window manager leaves alone: the
// picture on the monitor under the pointer (or the nearest), black on the
// others; it follows the screen's size and monitors while it is up. The
// full-screen window covers every monitor too, with the picture on the one
// the pointer was on: by its own size without a window manager, spanned by
// a manager that can span (else the manager's one monitor).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/picture/screen_picture.h"
#include "hosts/services/real_time_host.h"
#include "hosts/window/monitors.h"
#include "hosts/x11_picture/x11_scaled_picture.h"

namespace glw::platform::window {

class WindowPresenter {
 public:
  explicit WindowPresenter(bool full_screen);
  ~WindowPresenter() { CloseWindow(); }
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Makes the (still hidden) window: an ordinary resizable one, or the
  // resident pop-up covering every monitor. False with a one-line reason.
  bool MakeWindow(bool pop_up, std::string& error);
  void CloseWindow();
  // The window stops showing the program (it is leaving).
  void Hide();

  SDL_Window* Window() const { return window_; }
  bool CanPresent() const;
  bool DrawsOnSurface() const { return on_surface_; }
  bool FullScreen() const { return full_screen_; }
  bool PopUp() const { return pop_up_; }
  void ToggleFullScreen();
  // The window's pixels need sending again (exposed, resized).
  void NeedsRender() { needs_render_ = true; }
  // The next frame converts everything.
  void RedrawAll() { picture_.RedrawAll(); }
  void SetMonochrome(bool monochrome) { picture_.SetMonochrome(monochrome); }
  void SetSquarePixels(bool square) { picture_.SetSquarePixels(square); }

  // When the next frame is wanted: now_us when something changed, else the
  // cursor's next blink; kNever for none (the caller keeps the rate).
  int64_t FrameWantedAt(int64_t now_us) const;
  // Presents now, due or not.
  void PresentNow();
  // Monitors added, removed or moved, or the screen's new size, while the
  // pop-up is up (monitors.h says when to look).
  void FollowMonitors(int64_t now_us);

  const uint32_t* Frame() const { return picture_.Frame(); }

 private:
  bool OpenPresentation();
  void Present(int64_t now_us);
  picture::CursorMark CursorAt(int64_t now_us) const;
  bool NeedsFrame(int64_t now_us) const;
  int64_t NextBlinkChange(int64_t now_us) const;
  void PaintSurface(const picture::FrameParts& changed);
  bool PaintScaledByServer(const picture::FrameParts& changed);
  void Render(const picture::FrameParts& changed);
  void ShowWindow(int height);
  void FitWindow(int height);
  void ApplyFullScreen();
  void PlaceFullScreenPicture();
  void PlacePicture();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool on_surface_ = false;               // presenting through the window's surface
  const SDL_Surface* painted_ = nullptr;  // the surface the last paint went to
  int painted_w_ = 0;
  int painted_h_ = 0;
  bool shown_ = false;
  bool pop_up_ = false;
  bool full_screen_ = false;
  bool covering_ = false;  // full screen by the window's own size (no window manager)
  bool spanning_ = false;  // the window manager was asked to span the monitors
  long edge_monitors_[4] = {0, 0, 0, 0};
  SDL_Rect full_screen_monitor_{0, 0, 0, 0};  // the full-screen picture's, on the screen
  bool needs_render_ = false;                 // the window needs the texture shown again
  MonitorLayout monitors_;                    // the pop-up's, as last read
  SDL_Rect picture_area_{0, 0, 0, 0};         // in the window; empty: all of it

  picture::ScreenPicture picture_;
  X11ScaledPicture scaled_by_server_;  // where the X server can scale the picture
  bool painted_by_server_ = false;     // the last paint went that way
  int64_t blink_epoch_us_ = 0;
};

}  // namespace glw::platform::window
