// Hack mode: the program drawing inside a screen saver or locker
// (xscreensaver, xsecurelock) into a window the caller owns and names.
//
// The caller reads the keyboard and ends us with a signal, so this host
// has no keys: SIGUSR1 (a caller's "start afresh") arrives as F7, the run
// loop's wipe, and SIGTERM, SIGINT and SIGHUP, like the window vanishing,
// end the run. The shared real-time loop keeps the pace and reads the
// window's events; at most sixty times a second the host converts what
// changed in the screen model and sends only that part, scaled to the
// window's current size, the largest whole factor centred on black (shrunk
// to fit a window smaller than the picture). The speaker is silent.
#pragma once

#include <memory>
#include <string>

#include "hosts/options.h"
#include "hosts/picture/screen_picture.h"
#include "hosts/services/real_time_host.h"
#include "hosts/x11_picture/x11_scaled_picture.h"
#include "hosts/x11_picture/x11_window_image.h"
#include "hosts/x11_saver/foreign_window.h"

namespace glw::hosts::x11_saver {

class SaverHost final : public RealTimeHost {
 public:
  explicit SaverHost(const PlatformOptions& options);
  ~SaverHost() override;
  SaverHost(const SaverHost&) = delete;
  SaverHost& operator=(const SaverHost&) = delete;

  bool Open(std::string& error);

  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  void VideoModeChanged() override { picture_.RedrawAll(); }
  uint32_t SeedVariation() override;
  void Shutdown() override;

 private:
  void TakeEvents() override;
  int64_t FrameWantedAt(int64_t now_us) override;
  void Present(int64_t now_us) override;
  void AddDescriptors(WaitSet& set) override;
  bool Ended() override { return window_.Gone(); }
  // Each false when it could not present this way; each true when a frame
  // went out.
  bool PresentScaledByServer(bool& sent);
  bool PresentThroughImage();

  PlatformOptions options_;
  ForeignWindow window_;
  picture::ScreenPicture picture_;
  x11_picture::X11ScaledPicture scaled_by_server_;
  x11_picture::X11WindowImage image_;
  bool painted_by_server_ = false;  // the last frame went that way
  int painted_w_ = 0;
  int painted_h_ = 0;
  bool shut_down_ = false;
};

}  // namespace glw::hosts::x11_saver
