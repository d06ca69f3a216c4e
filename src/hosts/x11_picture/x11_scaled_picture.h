// The X server scales the picture itself, where it can (RENDER and shared
// pixmaps on a local server): the frame's changed parts go into a pixmap of
// the frame's own size that shares our memory, and one request composites
// it, scaled by whole pixels, into the window, clipped to those parts.
// Scaling in the program instead means writing every scaled pixel into a
// buffer of the window's size, which the server then reads back: at twice
// the size and more, those two passes over scattered lines of a large
// buffer are most of what presenting costs. Enlarged, a part of one or a
// few colours (a pattern's small squares, a line's steps) is filled
// instead, a request a colour (SolidRects): the server sets runs of memory
// for it, where a scaled copy reads and transforms every pixel it writes.
// Used by the hosts that show the picture in an X11 window: the window
// host's and hack mode's.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/picture/frame_parts.h"
#include "hosts/picture/solid_rects.h"

namespace glw::hosts::x11_picture {

class X11ScaledPicture {
 public:
  X11ScaledPicture() = default;
  ~X11ScaledPicture() { Close(); }
  X11ScaledPicture(const X11ScaledPicture&) = delete;
  X11ScaledPicture& operator=(const X11ScaledPicture&) = delete;

  // Prepares for the window on the connection (a Display*, which stays the
  // caller's); false (holding nothing) where the server cannot do it.
  bool Open(void* display, unsigned long window);
  void Close();
  bool IsOpen() const { return display_ != nullptr; }

  // The pixmap's memory, kFrameWidth x kFrameHeight pixels, which the
  // server reads: a picture converted straight into it (ScreenPicture::
  // ShareFrame) needs no copy. Null while closed.
  uint32_t* Pixels() const { return pixels_; }
  // Shows the frame (kFrameWidth pixels a line, `height` lines, shown
  // `shown_height` high: picture_scaling.h) in `area` of a window of
  // window_w x window_h pixels, at the largest whole scale that fits,
  // centred: the changed parts, or with `whole` everything with black
  // around it, the rest of the window included. False where the picture
  // must be shrunk to fit, or is too large for the server to scale exactly
  // (the caller presents it another way).
  bool Present(const uint32_t* frame, int height, int shown_height,
               const picture::FrameParts& changed, bool whole, picture::PixelRect area,
               int window_w, int window_h);
  // Whether Present shows a picture of `height` lines shown `shown_height`
  // high at the whole `scale`: short of where the server's fixed-point
  // sampling would stray from the lines picture_scaling.h gives each row
  // (near twenty times). For a caller that must know before it updates the
  // frame.
  bool ShowsAt(int scale, int height, int shown_height);
  // What one more part costs this way, at the scale of the last Present
  // (for ScreenPicture::SetPartCost): one more clip rectangle of its one
  // request, or, where small parts are filled, next to nothing. A square
  // left alone is one filled rectangle; joined with its neighbours it takes
  // the background between them along, and a part of several squares
  // needs many rectangles or is copied (what costs the server most).
  int PartCost() const {
    return FillsAt(scale_) ? 1 : picture::PartCost(scale_, picture::kPartInListCost);
  }

 private:
  // Whether parts of few colours are filled at the scale: enlarged only (at
  // the scale of one the server's copy is a plain one), and only where the
  // window takes the frame's words as pixels.
  bool FillsAt(int scale) const { return fills_ && scale > 1; }

  void* display_ = nullptr;  // the caller's connection
  unsigned long window_ = 0;
  unsigned long pixmap_ = 0;
  unsigned long source_ = 0;  // the pixmap's picture
  unsigned long target_ = 0;  // the window's picture
  uint32_t* pixels_ = nullptr;
  void* segment_ = nullptr;  // the shared memory's XShmSegmentInfo
  int scale_ = 0;            // the source's transform
  int unsynced_ = 0;         // frames sent since the last wait for the server
  // The sampling last asked about (ShowsAt), in 16.16.
  int checked_scale_ = 0, checked_height_ = 0, checked_shown_ = 0;
  bool exact_ = false;
  int32_t x_step_ = 0, y_step_ = 0, x_offset_ = 0, y_offset_ = 0;
  int transform_height_ = 0;  // the source's transform is for this height (and scale_)
  // The first window line of each picture row (FirstLineOfRow), for a
  // picture of lines_height_ rows shown lines_shown_ high: a part's
  // rectangles look them up thousands of times a frame.
  std::vector<int> first_lines_;
  int lines_height_ = 0, lines_shown_ = 0;
  bool fills_ = false;      // the window takes the frame's words as pixels
  uint32_t fill_mask_ = 0;  // of the bits the window's pixels hold
  void* fill_gc_ = nullptr;
  picture::SolidRects solid_;
};

}  // namespace glw::hosts::x11_picture
