// A window that another program owns (xscreensaver's, xsecurelock's, the
// root window), as hack mode draws into it with plain Xlib: no window of
// our own, no grab, no change to the window's attributes beyond listening
// for its size, exposure and destruction.
//
// Where the server scales the picture itself (X11ScaledPicture), the saver
// hands it the frame; else the picture goes through one client-side image
// the size of the window (in shared memory when the server offers MIT-SHM
// on this machine), of which only the rectangles that changed are sent. The window vanishing or
// the connection closing are the caller's normal ways to end us: the first
// shows as Gone(), the second ends the process quietly with status 0.
#pragma once

#include <cstdint>
#include <string>

namespace glw::platform::x11_saver {

struct ImageArea {
  uint32_t* pixels = nullptr;  // 0xAARRGGBB, `pitch` pixels a line
  int width = 0;
  int height = 0;
  int pitch = 0;
};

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

  // The image, the window's current size (remade when it changed).
  ImageArea Image();
  // Sends the rectangle of the image to the window.
  void Send(int x, int y, int w, int h);
  // Bytes the server may still have to read.
  void Flush();

 private:
  void MakeImage();
  void DropImage();

  struct Shared;
  void* display_ = nullptr;  // Display*, kept opaque for the header
  unsigned long window_ = 0;
  void* gc_ = nullptr;
  void* image_ = nullptr;     // XImage*
  Shared* shared_ = nullptr;  // the shared-memory segment, when used
  bool shared_sent_ = false;  // it was sent since the last Flush
  bool try_shared_ = true;
  int width_ = 0;
  int height_ = 0;
  int image_width_ = 0;
  int image_height_ = 0;
  bool gone_ = false;
  bool whole_ = true;
};

}  // namespace glw::platform::x11_saver
