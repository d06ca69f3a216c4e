// A window that another program owns (xscreensaver's, xsecurelock's, the
// root window), as hack mode draws into it with plain Xlib: no window of
// our own, no grab, no change to the window's attributes beyond listening
// for its size, exposure and destruction.
//
// The saver presents through the window's connection (X11ScaledPicture,
// X11WindowImage). The window vanishing or the connection closing are the
// caller's normal ways to end us: the first shows as Gone(), the second
// ends the process quietly with status 0.
#pragma once

#include <cstdint>
#include <string>

namespace glw::hosts::x11_saver {

class ForeignWindow {
 public:
  ForeignWindow() = default;
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  // Connects to $DISPLAY and takes the window (0: the root window); false
  // with a one-line reason.
  bool Open(uint64_t window_id, std::string& error);
  // The connection's descriptor, for waits.
  int ConnectionFd() const;

  // Reads the events that arrived: a new size, exposure, destruction.
  void TakeEvents();
  bool Gone() const { return gone_; }
  // The window's pixels must be written whole (new size, exposure); taken.
  bool TakeWholeRepaint();
  bool NeedsWholeRepaint() const { return whole_; }
  // Its current size, its id and the connection (a Display*).
  int Width() const { return width_; }
  int Height() const { return height_; }
  unsigned long Id() const { return window_; }
  void* Connection() const { return display_; }

  // Notes a window gone that a request of the connection found.
  void NoteRequestErrors();

 private:
  void* display_ = nullptr;  // Display*, kept opaque for the header
  unsigned long window_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool gone_ = false;
  bool whole_ = true;
};

}  // namespace glw::hosts::x11_saver
