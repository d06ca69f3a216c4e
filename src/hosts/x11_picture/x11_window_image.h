// The picture written by the program into an image the size of an X11
// window, for a server that cannot scale it itself (X11ScaledPicture): a
// remote one, one without RENDER or shared pixmaps, or a picture shrunk to
// fit a small window. The image is in memory the server shares where it
// offers MIT-SHM on this machine, else a plain one sent over the
// connection; only the rectangles that changed are sent. Used by the hosts
// that show the picture in an X11 window: the window host's and hack mode's.
#pragma once

#include <cstdint>

#include "hosts/picture/picture_scaling.h"

namespace glw::hosts::x11_picture {

struct ImageArea {
  uint32_t* pixels = nullptr;  // 0xAARRGGBB, `pitch` pixels a line
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class X11WindowImage {
 public:
  X11WindowImage() = default;
  ~X11WindowImage() { Close(); }
  X11WindowImage(const X11WindowImage&) = delete;
  X11WindowImage& operator=(const X11WindowImage&) = delete;

  // For the window on the connection (a Display*, which stays the caller's).
  void Open(void* display, unsigned long window);
  void Close();
  bool IsOpen() const { return display_ != nullptr; }

  // The image at the window's size (made again when that changed: then
  // `fresh` says the window must be sent whole); null pixels when no image
  // can be made.
  ImageArea Pixels(int width, int height, bool& fresh);
  // Sends the rectangle of the image to the window.
  void Send(picture::PixelRect rect);
  // Sends what is queued; a shared image that went out is waited for, as it
  // may be written again only once the server has read it.
  void Flush();

 private:
  void MakeImage(int width, int height);
  void DropImage();

  struct Shared;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  void* gc_ = nullptr;
  void* image_ = nullptr;     // XImage*
  Shared* shared_ = nullptr;  // the shared-memory segment, when used
  bool shared_sent_ = false;  // it was sent since the last Flush
  bool try_shared_ = true;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace glw::hosts::x11_picture
