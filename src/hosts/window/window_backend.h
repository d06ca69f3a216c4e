// The window backend: the screen model in an SDL window, the desktop's
// keyboard, the wall clock and the speaker's tones through SDL audio.
//
// The program only changes the screen model. Every key poll and every wait
// pumps the desktop's events and lets the presenter (window_presenter.h)
// send a frame when one is due; the sleeps between follow window_waits.h.
// The backend itself turns events into keys, plays tones and gives the
// window up and takes it again for the resident pop-ups.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/services/key_queue.h"
#include "hosts/window/tone_player.h"
#include "hosts/window/window_presenter.h"
#include "hosts/window/window_waits.h"
#include "machine/backend.h"

namespace glw::platform::window {

class WindowBackend final : public Backend {
 public:
  explicit WindowBackend(const PlatformOptions& options);
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  // Starts SDL video and makes the (still hidden) window; false with a
  // one-line reason.
  bool Open(std::string& error);

  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  void MonitorTypeChosen(int monitor_type) override;
  void VideoModeChanged() override { presenter_.RedrawAll(); }
  int64_t TimeOfDayMicros() override;
  CalendarDate Today() override;
  bool PollKeyText(KeyText& key) override;
  void Wait(int64_t micros) override;
  void ToneOn(int hz, int ticks) override;
  void ToneOff() override;
  void PatternStepDone() override { pacing_.PatternStepDone(); }
  void ResidentDetach() override;
  void ResidentPopUp() override;
  void ResidentPopDown() override;
  void ShellLine(std::string_view line) override;
  bool QuitSignalled() override;
  void Shutdown() override;

  // What the pump does with one event; tests feed events through it.
  void HandleEvent(const SDL_Event& event);
  // Presents the model now, due or not.
  void PresentNow() { presenter_.PresentNow(); }
  // The converted picture, kFrameWidth pixels a line.
  const std::vector<uint32_t>& Frame() const { return presenter_.Frame(); }
  SDL_Window* Window() const { return presenter_.Window(); }
  // The window's pixels are written directly (false: through SDL's renderer).
  bool DrawsOnSurface() const { return presenter_.DrawsOnSurface(); }
  bool FullScreen() const { return presenter_.FullScreen(); }

 private:
  bool StartVideo(std::string& error);
  bool MakeWindow(bool pop_up, std::string& error);
  void CloseWindow();
  void StopVideo();
  void PumpEvents();
  bool RefreshIfDue();
  void Quit();
  void SleepUntil(Clock::time_point deadline,
                  Clock::time_point key_from = Clock::time_point::max());
  int ConnectionFd();

  PlatformOptions options_;
  PollPacing pacing_;
  WindowPresenter presenter_;
  Clock::time_point last_look_;  // the last look at the desktop's events
  bool video_ = false;
  int connection_fd_ = -2;  // the desktop's connection; -1: none, -2: not looked up
  bool closed_ = false;     // the window was closed
  bool quitting_ = false;   // the window is gone from the desktop for good
  bool shut_down_ = false;
  bool resident_copy_ = false;  // installed as a resident copy

  KeyQueue keys_;
  bool key_down_taken_ = false;  // the last key-down made a key: drop its text

  TonePlayer tones_;
};

}  // namespace glw::platform::window
