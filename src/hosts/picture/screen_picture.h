// The screen model as a picture of 32-bit pixels (0xAARRGGBB), for any host
// that shows it in pixels of its own. The picture follows the model's change
// marks tile by tile: an update converts only the text rows or the tiles of
// graphics pixels that changed (and the cells the blinking cursor left or
// reached), clears the marks and lists the parts of the frame it wrote, so
// that a host sends its display only those parts, scaled into a target of
// any size (Paint). Within the marked tiles only the pixels that differ
// from those last converted count: a part is the box of those, and a shape
// drawn again over itself is no part at all. A palette change, a new mode
// or a lost target is one part: everything.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/picture/frame_conversion.h"
#include "hosts/picture/frame_parts.h"
#include "hosts/picture/picture_scaling.h"
#include "machine/screen.h"

namespace glw::hosts::picture {

// The cell where the text cursor shows; row 0 for none.
struct CursorMark {
  int row = 0;
  int col = 0;
  bool operator==(const CursorMark&) const = default;
};

// Where the model's cursor shows while the blink is in its on phase: none
// on the graphics screen, when hidden, or in its off phase. A cursor whose
// move to the next row is pending shows at the start of that row.
CursorMark VisibleCursor(const machine::ScreenState& screen, bool blink_on);

// The height in pixels of the picture of the model as it is now: 16 lines
// a text row, or the graphics screen's 480.
int PictureHeight(const machine::ScreenState& screen);

// How the frame's words hold a colour: 0xAARRGGBB, as the desktops take
// pixels, or red, green, blue and alpha bytes in memory, as a web page's
// canvas takes them.
enum class PixelOrder { kArgbWords, kRgbaBytes };

class ScreenPicture {
 public:
  explicit ScreenPicture(PixelOrder order = PixelOrder::kArgbWords);

  // The text screen's colours as a monochrome or a colour display shows them.
  void SetMonochrome(bool monochrome);
  // Paint shows the picture with square pixels instead of at 4:3
  // (picture_scaling.h); the frame is the screen's own pixels either way.
  void SetSquarePixels(bool square) { square_pixels_ = square; }
  bool SquarePixels() const { return square_pixels_; }
  // The next update converts everything (a new video mode, a lost target).
  void RedrawAll() { full_redraw_ = true; }

  // Whether an update would change the picture.
  bool Outdated(CursorMark cursor) const;
  // Whether the model's screen (text or graphics, its height) differs from
  // the last update's.
  bool ShapeChanged() const;
  // Brings the frame up to date with the model and clears the model's change
  // marks; returns the parts of the frame written (none: nothing changed),
  // cut for what a part costs the host (SetPartCost).
  FrameParts Update(CursorMark cursor);

  // The frame, kFrameWidth pixels a line, kFrameHeight lines; the picture
  // is its top Height(). Null before the first update.
  const uint32_t* Frame() const { return frame_; }
  int Height() const { return drawn_height_; }
  // Keeps the frame in memory the host provides (kFrameWidth x kFrameHeight
  // pixels, such as memory a display server reads), so that the picture is
  // converted where it is shown from, with no copy of its own; null goes
  // back to the picture's own memory, made at the next update. Either way
  // the next update converts everything.
  void ShareFrame(uint32_t* pixels);
  // The height it is shown at, in the pixels of its width.
  int ShownHeight() const {
    return picture::ShownHeight(kFrameWidth, drawn_height_, square_pixels_);
  }

  // Scales the picture into a target of out_w x out_h pixels (pitch in
  // pixels), shown at ShownHeight(), centred at the largest whole scale that
  // fits: the changed parts
  // of the frame, or with `whole` everything, letterbox included. Returns the
  // target rectangles written, one a part (a picture shrunk to fit is
  // written whole, as one).
  FrameParts Paint(const FrameParts& changed, bool whole, uint32_t* pixels, int out_w, int out_h,
                   int pitch);
  // What one more part costs the host, in frame pixels (PartCost), for the
  // next updates; Paint sets it for parts sent one a request, a host that
  // sends them some other way sets its own.
  void SetPartCost(int frame_pixels) { part_cost_ = frame_pixels; }

 private:
  // Converts into the frame the pixels of the marked tiles that differ from
  // those last converted, eight at a time, and notes where in each 8 x 8
  // cell they lie (cell_boxes_); leaves the tiles that do not differ out of
  // the marks and keeps the others' pixels for the next comparison. The
  // rest of the frame already shows the model.
  void ConvertChangedTiles(machine::ScreenChanges& changes, uint32_t* frame);

  CellBoxes cell_boxes_{};
  PartJoiner joiner_;
  int part_cost_ = PartCost(1, kPartAloneCost);

  // A table in the frame's order.
  ColorTable InOrder(const ColorTable& argb) const;

  // Where the frame is written: the host's memory, else own_frame_, which
  // is made only when needed (a window whose server takes the picture, or
  // a resident copy waiting between pop-ups, never needs it).
  uint32_t* WritableFrame();

  PixelOrder order_;
  uint32_t* frame_ = nullptr;
  std::vector<uint32_t> own_frame_;
  ColorTable text_colors_;
  ColorTable graphics_colors_;
  std::vector<uint8_t> converted_pixels_;  // the graphics pixels the frame shows
  bool full_redraw_ = true;
  bool square_pixels_ = false;
  bool drawn_graphics_ = false;
  int drawn_height_ = 0;
  CursorMark drawn_cursor_;
};

}  // namespace glw::hosts::picture
