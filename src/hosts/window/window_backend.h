// The window backend: the screen model in an SDL window, the desktop's
// keyboard, the wall clock and the speaker's tones through SDL audio.
//
// The program only changes the screen model. Every key poll and every wait
// pumps the desktop's events and presents the model when a sixtieth of a
// second has passed since the last frame and something changed; the change
// marks say which text rows or which pixel rectangle to convert, and only
// that part is scaled into the window's own pixels and sent to the desktop
// (SDL's renderer, one streamed texture, where the window has no surface of
// its own). Waits block on the desktop's connection and the quit signals,
// so a key wakes the program at once. Key polls keep the pace (at most
// PlatformOptions::pace polls a second); a menu waiting for a key, where
// nothing is drawn, is looked at only twenty times a second.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/window/frame_conversion.h"
#include "hosts/window/picture_scaling.h"
#include "hosts/window/tone_player.h"
#include "machine/backend.h"

namespace glw::platform::window {

class WindowBackend final : public Backend {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kKeyQueueSize = 32;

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
  void VideoModeChanged() override { full_redraw_ = true; }
  int64_t TimeOfDayMicros() override;
  CalendarDate Today() override;
  bool PollKeyText(KeyText& key) override;
  void Wait(int64_t micros) override;
  void ToneOn(int hz, int ticks) override;
  void ToneOff() override;
  void PatternStepDone() override { stepped_ = true; }
  void ResidentDetach() override;
  void ResidentPopUp() override;
  void ResidentPopDown() override;
  void ShellLine(std::string_view line) override;
  bool QuitSignalled() override;
  void Shutdown() override;

  // What the pump does with one event; tests feed events through it.
  void HandleEvent(const SDL_Event& event);
  // Presents the model now, due or not.
  void PresentNow();
  // The converted picture, kFrameWidth pixels a line.
  const std::vector<uint32_t>& Frame() const { return frame_; }
  SDL_Window* Window() const { return window_; }
  // The window's pixels are written directly (false: through SDL's renderer).
  bool DrawsOnSurface() const { return on_surface_; }
  bool FullScreen() const { return full_screen_; }

 private:
  struct CursorMark {
    int row = 0;  // 0: no cursor shown
    int col = 0;
    bool operator==(const CursorMark&) const = default;
  };

  bool StartVideo(std::string& error);
  bool MakeWindow(bool pop_up, std::string& error);
  void CloseWindow();
  void StopVideo();
  bool OpenPresentation();
  bool CanPresent() const;
  void PumpEvents();
  bool RefreshIfDue();
  void Present(Clock::time_point now);
  PixelRect Convert(CursorMark cursor);
  void Render();
  void PaintSurface(PixelRect changed);
  void ShowWindow(int height);
  void FitWindow(int height);
  void ToggleFullScreen();
  void Quit();
  CursorMark CursorAt(Clock::time_point now) const;
  bool NeedsFrame(Clock::time_point now) const;
  Clock::time_point NextBlinkChange(Clock::time_point now) const;
  Clock::time_point NextIdleLook(Clock::time_point now) const;
  void SleepUntil(Clock::time_point deadline,
                  Clock::time_point key_from = Clock::time_point::max());
  bool WaitForEvents(Clock::time_point now, Clock::time_point wake);
  int ConnectionFd();
  void Push(KeyText key);
  int SurfaceHeight() const;

  PlatformOptions options_;
  Clock::duration pace_period_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool on_surface_ = false;               // presenting through the window's surface
  const SDL_Surface* painted_ = nullptr;  // the surface the last paint went to
  int painted_w_ = 0;
  int painted_h_ = 0;
  int connection_fd_ = -2;  // the desktop's connection; -1: none, -2: not looked up
  bool shown_ = false;
  bool pop_up_ = false;
  bool full_screen_ = false;
  bool closed_ = false;    // the window was closed
  bool quitting_ = false;  // the window is gone from the desktop for good
  bool shut_down_ = false;

  std::vector<uint32_t> frame_;
  ColorTable text_colors_;
  ColorTable graphics_colors_;
  bool monochrome_ = false;
  bool full_redraw_ = true;
  bool needs_render_ = false;  // the window needs the texture shown again
  bool drawn_graphics_ = false;
  int drawn_height_ = 0;
  CursorMark drawn_cursor_;
  Clock::time_point blink_epoch_;
  Clock::time_point last_present_;
  Clock::time_point last_poll_;
  Clock::time_point last_change_;
  Clock::time_point last_key_;
  bool stepped_ = false;  // a pattern step ran since the last key poll
  uint64_t seen_version_ = 0;

  std::array<KeyText, kKeyQueueSize> keys_{};
  int key_head_ = 0;
  int key_count_ = 0;
  bool key_down_taken_ = false;  // the last key-down made a key: drop its text

  TonePlayer tones_;
};

}  // namespace glw::platform::window
