// Boxes and framed text: frames of line-drawing characters, the shrinking
// frame animation, and text centred in a field. All write through SetCursor
// and WriteText in the current colours, never with a line end.
#pragma once

#include <string_view>

namespace glw {

// FrameStyle: 0 spaces, 1 single line, 2 double line.
void DrawBox(int row, int column, int height, int width, int style);
void ShrinkBox(int row, int column, int height, int width, int style);
void CenterText(std::string_view text, int row, int column, int width);

}  // namespace glw
