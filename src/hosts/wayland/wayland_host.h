// The Wayland host: the screen model on full-screen surfaces over every
// output (wayland_covers.h), the seat's keyboard and pointer, on the shared
// real-time loop. It serves a full-screen run (--fullscreen on a Wayland
// session, or --wayland) and the resident pop-ups of the Wayland layer
// (wayland_resident.h), which shares its connection. It has no window of
// ordinary size and no tones: the window host gives those.
#pragma once

#include <memory>
#include <string>

#include "hosts/options.h"
#include "hosts/picture/screen_picture.h"
#include "hosts/services/real_time_host.h"
#include "hosts/wayland/wayland_covers.h"
#include "hosts/wayland/wayland_display.h"
#include "hosts/wayland/wayland_entry.h"

namespace glw::hosts::wayland {

class WaylandHost final : public RealTimeHost {
 public:
  WaylandHost(const PlatformOptions& options, const WaylandOptions& own);
  ~WaylandHost() override;

  // Connects and checks that the compositor has what the run needs (a
  // seat; for a resident run an idle protocol too). The outputs are covered
  // once there is something to show. False with a one-line reason.
  bool Open(bool resident, std::string& error);

  // The host of this process, for the resident layer; null before one
  // is made.
  static WaylandHost* Current();
  WaylandDisplay& Display() { return display_; }
  const Covers& Surfaces() const { return covers_; }

  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  void MonitorTypeChosen(int monitor_type) override;
  void VideoModeChanged() override { picture_.RedrawAll(); }
  void ResidentDetach() override;
  void ResidentPopUp() override;
  void ResidentPopDown() override;
  void ShellLine(std::string_view line) override;
  void Shutdown() override;

  // Ends the process at once when the compositor has gone: status 1 for a
  // foreground run (it did not end as asked), 0 for a resident copy, after
  // the hosts' last words (the resident socket).
  [[noreturn]] void DisplayLost();

 private:
  void TakeEvents() override;
  int64_t FrameWantedAt(int64_t now_us) override;
  void Present(int64_t now_us) override;
  void AddDescriptors(WaitSet& set) override;
  int64_t LongestSleepMicros() override;
  bool Ended() override { return ended_; }

  void OnKey(const KeyPress& press);
  void OnPointer(const PointerEvent& event);
  picture::CursorMark CursorAt(int64_t now_us) const;
  int64_t NextBlinkChange(int64_t now_us) const;

  WaylandDisplay display_;
  picture::ScreenPicture picture_;
  Covers covers_;
  bool keys_only_ = false;
  bool resident_copy_ = false;
  bool ended_ = false;  // a foreground run's surface was closed
  bool shut_down_ = false;
  int64_t blink_epoch_us_ = 0;
  // Where the pointer was first seen on the surfaces since they came up.
  bool pointer_seen_ = false;
  wl_surface* pointer_surface_ = nullptr;
  double pointer_x_ = 0, pointer_y_ = 0;
};

}  // namespace glw::hosts::wayland
