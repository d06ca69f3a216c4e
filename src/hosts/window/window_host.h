// The window host: the screen model in a window on the X11 desktop
// (x11_window.h, plain Xlib), the desktop's keyboard, the wall clock and the
// speaker's tones (tone_player.h).
//
// The program only changes the screen model. The shared real-time loop
// (real_time_host.h) paces the key polls and waits on the desktop's
// connection; this host turns the desktop's events into keys, lets the
// presenter (window_presenter.h) send a frame when one is wanted, plays
// tones and gives the window up and takes it again for the resident pop-ups.
//
// While a pattern draws, the pointer ends the run as every screen saver's
// does (unless --keys-only): a button, the wheel, or the pointer moved more
// than a few pixels from where it stood when the pattern started. It does
// so as a key that is no short-cut (a blank), so the program ends the run
// (or pops down) as for any such key. In the menus and dialogs the pointer
// is left alone: there the keys are the user's answer.
#pragma once

#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/services/real_time_host.h"
#include "hosts/window/tone_player.h"
#include "hosts/window/window_entry.h"
#include "hosts/window/window_presenter.h"
#include "hosts/window/x11_window.h"

namespace glw::hosts::window {

class WindowHost final : public RealTimeHost {
 public:
  WindowHost(const PlatformOptions& options, const WindowOptions& own);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Connects to the display and makes the (still unmapped) window; false
  // with a one-line reason.
  bool Open(std::string& error);

  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  void MonitorTypeChosen(int monitor_type) override;
  void VideoModeChanged() override { presenter_.RedrawAll(); }
  void ToneOn(int hz, int ticks) override;
  void ToneOff() override;
  void ResidentDetach() override;
  void ResidentPopUp() override;
  void ResidentPopDown() override;
  void ShellLine(std::string_view line) override;
  void Shutdown() override;

  // What the event pump does with one event; tests feed events through it.
  void HandleEvent(const WindowEvent& event);
  // Presents the model now, due or not.
  void PresentNow() { presenter_.PresentNow(); }
  // The converted picture, kFrameWidth pixels a line.
  const uint32_t* Frame() const { return presenter_.Frame(); }
  const X11Window& Window() const { return window_; }
  bool FullScreen() const { return presenter_.FullScreen(); }
  bool PaintedThroughImage() const { return presenter_.PaintedThroughImage(); }

 private:
  bool MakeWindow(bool pop_up, std::string& error);
  void CloseDisplay();
  void TakeEvents() override;
  int64_t FrameWantedAt(int64_t now_us) override;
  void Present(int64_t now_us) override;
  void AddDescriptors(WaitSet& set) override;
  bool Ended() override { return closed_; }
  void Quit();
  void WatchPointer(bool moved, bool pressed);

  X11Window window_;
  WindowPresenter presenter_;
  bool closed_ = false;    // the window was closed
  bool quitting_ = false;  // the window is gone from the desktop for good
  bool shut_down_ = false;
  bool resident_copy_ = false;  // installed as a resident copy

  bool keys_only_ = false;
  // Where the pointer stood on the desktop when the pattern started.
  bool pointer_anchored_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;

  TonePlayer tones_;
};

}  // namespace glw::hosts::window
