// The browser host: the screen model in a web page's canvas, the page's
// keys, the wall clock and date of the browser, and the speaker's tones
// through Web Audio. It runs in the web build (make web), where the program
// is WebAssembly and its one thread is the page's.
//
// The program only changes the screen model. The shared real-time loop
// (real_time_host.h) paces the key polls; its sleep is the page's own
// (glw_page_wait, an Asyncify sleep in the page's event loop), which the
// page's input ends at once. A frame converts what changed into the canvas's
// pixels and hands over only those parts. In saver mode ("/T") the
// resident layer of browser_resident.cpp waits for the page to be idle,
// then the pattern covers the page until a key or a move of the pointer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/options.h"
#include "hosts/picture/screen_picture.h"
#include "hosts/services/real_time_host.h"

namespace glw::hosts::browser {

// The browser host's own options.
struct BrowserOptions {
  bool square_pixels = false;  // --square-pixels: the picture's pixels square, not at 4:3
};
extern BrowserOptions g_browser_options;

// The canvas: the picture of the screen model, placed in the page's screen
// area as the window places it (the largest whole scale that fits, centred
// on black, the text screen at 4:3 unless square pixels are asked for).
//
// The page's style enlarges the canvas to its place without smoothing,
// which is exact only for a whole factor. So the canvas is 640 pixels wide
// (the style repeats each column the scale's times) and holds the picture's
// own lines when the place is a whole multiple of them; a text screen shown
// at 4:3 has its rows repeated here, to the place's very lines, by the
// window's rule (picture_scaling.h), and the style leaves them as they are.
class Canvas {
 public:
  Canvas() : picture_(picture::PixelOrder::kRgbaBytes) {}
  void SetMonochrome(bool monochrome) { picture_.SetMonochrome(monochrome); }
  void SetSquarePixels(bool square) { picture_.SetSquarePixels(square); }
  void RedrawAll() { picture_.RedrawAll(); }
  bool Outdated() const;
  // Looks at the page's screen area; places the picture again if it changed.
  void FollowScreenArea();
  // Hands the changed parts of the picture to the page.
  void Show();

 private:
  // Places the picture in the screen area, and gives the canvas the lines
  // that place needs (a new count clears it: everything is drawn again).
  void Place();
  // Whether the canvas holds the picture's rows repeated to its lines.
  bool RowsRepeated() const { return lines_ != height_; }

  picture::ScreenPicture picture_;
  std::vector<uint32_t> repeated_;  // the canvas's lines when RowsRepeated()
  picture::PictureLayout rows_;     // how the picture's rows land on them
  picture::FrameParts repeated_parts_;
  int area_w_ = 0;
  int area_h_ = 0;
  int height_ = 0;  // the picture's lines; 0: none yet
  int lines_ = 0;   // the canvas's; 0: not yet told
};

class BrowserHost final : public RealTimeHost {
 public:
  BrowserHost(const PlatformOptions& options, const BrowserOptions& own);

  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  void MonitorTypeChosen(int monitor_type) override;
  void VideoModeChanged() override { canvas_.RedrawAll(); }
  void ToneOn(int hz, int ticks) override;
  void ToneOff() override;
  void ResidentDetach() override;
  void ResidentPopUp() override;
  void ResidentPopDown() override;
  void ShellLine(std::string_view line) override;
  void Shutdown() override;

  // The saver's wait: returns when the page has had no input for the ticks
  // of the PC clock (counted from the last input, or from the last pop-down
  // if that came later), or when the run is to end.
  void WaitUntilIdle(uint16_t ticks);

 private:
  void TakeEvents() override;
  int64_t FrameWantedAt(int64_t now_us) override;
  void Present(int64_t now_us) override;
  bool WaitForEvents(int64_t span_us) override;
  // Whether the page shows the screen: always, except while the saver waits.
  bool Shown() const { return !resident_ || popped_up_; }

  Canvas canvas_;
  bool resident_ = false;     // the saver: installed as a resident copy
  bool popped_up_ = false;    // the pattern covers the page
  int64_t idle_from_us_ = 0;  // the last pop-down (or the installation)
  uint16_t idle_ticks_ = 0;
  bool shut_down_ = false;
};

// The installed host as the browser's, or null.
BrowserHost* TheBrowserHost();

}  // namespace glw::hosts::browser
