// The window that shows the screen model, and how the model's picture
// reaches it: converted by picture::ScreenPicture, then, only the parts that
// changed, either sent at the frame's size to an X server that scales them
// itself (X11ScaledPicture, which converts straight into memory the server
// reads), or written scaled into an image of the window's size (a picture
// shrunk to fit, a server without RENDER or shared pixmaps). A frame goes
// out at most sixty times a second, when something changed or the cursor
// blinked. The resident pop-up is one window over the whole screen, which
// the window manager leaves alone: the picture on the monitor under the
// pointer (or the nearest), black on the others; it follows the screen's
// size and monitors while it is up. The full-screen window covers every
// monitor too, with the picture on the one the pointer was on: by its own
// size without a window manager, spanned by a manager that can span (else
// the manager's one monitor).
#pragma once

#include <string>
#include <vector>

#include "hosts/picture/screen_picture.h"
#include "hosts/services/real_time_host.h"
#include "hosts/window/monitors.h"
#include "hosts/window/x11_window.h"
#include "hosts/x11_picture/x11_scaled_picture.h"
#include "hosts/x11_picture/x11_window_image.h"

namespace glw::hosts::window {

class WindowPresenter {
 public:
  WindowPresenter(X11Window& window, bool full_screen);
  ~WindowPresenter() { CloseWindow(); }
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Makes the (still unmapped) window: an ordinary resizable one, or the
  // resident pop-up covering every monitor. False with a one-line reason.
  bool MakeWindow(bool pop_up, std::string& error);
  void CloseWindow();
  // The window stops showing the program (it is leaving, or popping down).
  void Hide();

  bool CanPresent() const { return window_.Exists(); }
  bool FullScreen() const { return full_screen_; }
  bool PopUp() const { return pop_up_; }
  // Whether the window was mapped since it was made.
  bool Shown() const { return shown_; }
  void ToggleFullScreen();
  // The window's pixels need sending again (a new place or size).
  void NeedsRender() { needs_render_ = true; }
  // The window was exposed: its pixels are sent again, the first time at
  // once (the first picture waits for nothing else).
  void Exposed();
  // The next frame converts everything.
  void RedrawAll() { picture_.RedrawAll(); }
  void SetMonochrome(bool monochrome) { picture_.SetMonochrome(monochrome); }
  void SetSquarePixels(bool square) { picture_.SetSquarePixels(square); }

  // When the next frame is wanted: now_us when something changed, else the
  // cursor's next blink; kNever for none (the caller keeps the rate).
  int64_t FrameWantedAt(int64_t now_us) const;
  // Presents now, due or not.
  void PresentNow();
  // The screen's size or monitors changed: the pop-up follows them.
  void ScreenChanged();

  const uint32_t* Frame() const { return picture_.Frame(); }
  // Whether the last frame went through the image of the window's size
  // (false: scaled by the server).
  bool PaintedThroughImage() const { return painted_ && !painted_by_server_; }

 private:
  void Present(int64_t now_us);
  picture::CursorMark CursorAt(int64_t now_us) const;
  bool NeedsFrame(int64_t now_us) const;
  int64_t NextBlinkChange(int64_t now_us) const;
  int ShownHeightNow() const;
  void PaintImage(const picture::FrameParts& changed);
  bool PaintScaledByServer(const picture::FrameParts& changed);
  void ShowWindow();
  PixelRect FittedPlace(const PixelRect& monitor, int height) const;
  PixelRect MonitorOfWindow() const;
  void FitWindow(int height);
  void ChooseFullScreenMonitor(const MonitorLayout& monitors);
  void ApplyFullScreen();
  void PlaceFullScreenPicture();
  void PlacePicture();

  X11Window& window_;
  bool shown_ = false;    // mapped
  bool exposed_ = false;  // on the screen since it was mapped
  bool pop_up_ = false;
  bool full_screen_ = false;
  bool covering_ = false;  // full screen by the window's own size (no window manager)
  bool spanning_ = false;  // the window manager was asked to span the monitors
  long edge_monitors_[4] = {0, 0, 0, 0};
  PixelRect full_screen_monitor_;  // the full-screen picture's, on the screen
  bool needs_render_ = false;      // the window needs its pixels sent whole
  bool painted_ = false;           // a frame went out since the window was made
  MonitorLayout monitors_;         // the pop-up's, as last read
  PixelRect picture_area_;         // in the window; empty: all of it
  int64_t shown_us_ = 0;           // when it was last mapped

  picture::ScreenPicture picture_;
  x11_picture::X11ScaledPicture scaled_by_server_;  // where the X server can scale the picture
  x11_picture::X11WindowImage image_;               // where it cannot
  bool painted_by_server_ = false;                  // the last paint went that way
  int painted_w_ = 0;
  int painted_h_ = 0;
  int64_t blink_epoch_us_ = 0;
};

}  // namespace glw::hosts::window
