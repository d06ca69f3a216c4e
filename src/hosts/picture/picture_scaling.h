// Placing the converted frame in the window's own pixels: the largest whole
// scale that fits, centred on black; a window smaller than the picture shows
// it shrunk to fit. Only the part of the picture that changed is written, so
// a presentation costs in proportion to what changed.
//
// The screens were made for 4:3 monitors: a 640 x 400 text screen filled
// the same monitor as the 640 x 480 graphics screen, its pixels a fifth
// taller than wide. So a picture is shown at 4:3 unless square pixels are
// asked for: its columns at the whole scale, its rows repeated evenly to
// fill the height (nearest neighbour: every line shows the row under its
// centre, so at the scale of one every fifth row of a text screen shows
// twice). A picture taller than 4:3 (a text screen of 50 rows) keeps its
// square pixels: it would lose rows.
#pragma once

#include <cstdint>

namespace glw::hosts::picture {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;  // 0: nothing
  int h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct PictureLayout {
  int scale = 1;     // 0: the window is smaller than the picture
  PixelRect target;  // where the picture lands in the window
};

// The picture grows no larger than this a side (an 8K display's width),
// however large the window: beyond it a scale costs memory and server time
// (a 16000-pixel window's buffer alone is a gigabyte) and shows nothing
// more; the rest of the window is black.
inline constexpr int kLargestPictureSide = 7680;

// The height a picture of width x height pixels is shown at, in the
// pixels of its width: its own with square pixels, else that of a 4:3
// picture (or its own, for a taller one).
int ShownHeight(int width, int height, bool square_pixels);

// Where a picture `width` pixels wide and shown `shown_height` high goes in
// a window of out_w x out_h: at the largest whole scale that fits the window
// and kLargestPictureSide, centred; shrunk to fit a window smaller than the
// picture.
PictureLayout FitPicture(int out_w, int out_h, int width, int shown_height);

// For a display that repeats the picture's columns itself (a web page's
// canvas, enlarged by its style at the whole scale without smoothing): the
// layout that writes the picture `width` pixels wide at the scale of one on
// the very lines of `layout`'s target, at the top left of a buffer of that
// size. Its columns, each shown `layout.scale` times, are then `layout`'s.
PictureLayout RowsOnlyLayout(const PictureLayout& layout, int width);

// How the picture's rows land on the target's lines, for a picture of
// `height` rows shown on `lines` lines: the row a line shows, and the first
// line that shows a row (or a later one; `lines` for the row past the last).
int RowOfLine(int line, int height, int lines);
int FirstLineOfRow(int row, int height, int lines);

// Writes the changed part of the picture (rows of frame_width pixels; the
// picture is the top `height` lines) into the window's pixels (pitch in
// pixels) and returns the window rectangle written. A shrunk picture is
// always written whole.
PixelRect ScalePicture(const uint32_t* frame, int frame_width, int height, PixelRect changed,
                       const PictureLayout& layout, uint32_t* pixels, int pitch);

// Fills the window outside the picture with black.
void ClearLetterbox(const PictureLayout& layout, int out_w, int out_h, uint32_t* pixels, int pitch);

}  // namespace glw::hosts::picture
