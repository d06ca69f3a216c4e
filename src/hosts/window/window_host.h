// The window host: the screen model in an SDL window, the desktop's
// keyboard, the wall clock and the speaker's tones through SDL audio.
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

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/services/real_time_host.h"
#include "hosts/window/tone_player.h"
#include "hosts/window/window_entry.h"
#include "hosts/window/window_presenter.h"

namespace glw::platform::window {

class WindowHost final : public RealTimeHost {
 public:
  WindowHost(const PlatformOptions& options, const WindowOptions& own);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Starts SDL video and makes the (still hidden) window; false with a
  // one-line reason.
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

  // What the pump does with one event; tests feed events through it.
  void HandleEvent(const SDL_Event& event);
  // Presents the model now, due or not.
  void PresentNow() { presenter_.PresentNow(); }
  // The converted picture, kFrameWidth pixels a line.
  const uint32_t* Frame() const { return presenter_.Frame(); }
  SDL_Window* Window() const { return presenter_.Window(); }
  // The window's pixels are written directly (false: through SDL's renderer).
  bool DrawsOnSurface() const { return presenter_.DrawsOnSurface(); }
  bool FullScreen() const { return presenter_.FullScreen(); }

 private:
  bool StartVideo(std::string& error);
  bool MakeWindow(bool pop_up, std::string& error);
  void CloseWindow();
  void StopVideo();
  void TakeEvents() override;
  int64_t FrameWantedAt(int64_t now_us) override;
  void Present(int64_t now_us) override;
  void AddDescriptors(WaitSet& set) override;
  int64_t LongestSleepMicros() override;
  bool Ended() override { return closed_; }
  void Quit();
  int ConnectionFd();
  void WatchPointer(bool moved, bool pressed);

  WindowPresenter presenter_;
  bool video_ = false;
  int connection_fd_ = -2;  // the desktop's connection; -1: none, -2: not looked up
  bool closed_ = false;     // the window was closed
  bool quitting_ = false;   // the window is gone from the desktop for good
  bool shut_down_ = false;
  bool resident_copy_ = false;  // installed as a resident copy

  bool key_down_taken_ = false;  // the last key-down made a key: drop its text

  bool keys_only_ = false;
  // Where the pointer stood on the desktop when the pattern started.
  bool pointer_anchored_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;

  TonePlayer tones_;
};

}  // namespace glw::platform::window
