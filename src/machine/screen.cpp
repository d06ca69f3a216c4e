// The screen model's primitives. Everything works in place on the stores of
// g_screen and allocates nothing; each primitive records what it changed so
// that a host can present only that.
#include "machine/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/bits.h"
#include "machine/font.h"
#include "machine/screen_marks.h"

namespace glw::machine {

ScreenState g_screen;

namespace {

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) {
  return r + 256 * g + 65536 * b;
}

uint8_t Resolve(int color) {
  return static_cast<uint8_t>(color < 0 ? g_screen.fg : color & 15);
}

void MarkRow(int row) {
  g_screen.changes.dirty_rows |= uint64_t{1} << (row - 1);
}
void MarkAllRows() {
  g_screen.changes.dirty_rows = ~uint64_t{0};
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight;
}

// Each byte of a glyph row widened to eight bytes of 0xFF or 0x00, so that a
// row of a character cell is drawn with one 8-byte store.
constexpr std::array<uint64_t, 256> kRowMasks = [] {
  std::array<uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    std::array<uint8_t, 8> row{};
    for (int c = 0; c < 8; ++c) row[c] = (bits & (0x80 >> c)) ? 0xFF : 0x00;
    masks[bits] = BitCast<uint64_t>(row);
  }
  return masks;
}();

// Draws one glyph into its 8 x 16 cell of the graphics screen.
void RasterizeCell(int row, int col, uint8_t code, uint8_t color) {
  int x0 = (col - 1) * kCellWidth;
  int y0 = (row - 1) * kCellHeight;
  const uint64_t ink = uint64_t{0x0101010101010101} * color;
  for (int r = 0; r < kCellHeight; ++r) {
    uint64_t pixels = kRowMasks[kFont8x16[code][r]] & ink;
    std::memcpy(&PixelAt(x0, y0 + r), &pixels, sizeof pixels);
  }
  MarkPixels(x0, y0, x0 + kCellWidth - 1, y0 + kCellHeight - 1);
}

void ScrollUp() {
  ScreenState& s = g_screen;
  std::memmove(&s.cells[0], &s.cells[kColumns], sizeof(Cell) * kColumns * (s.rows - 1));
  Cell blank = s.graphics ? Cell{' ', 0, 0} : Cell{' ', s.fg, s.bg};
  std::fill_n(&s.cells[kColumns * (s.rows - 1)], kColumns, blank);
  if (s.graphics) {
    size_t row_bytes = size_t{kGraphicsWidth} * kCellHeight;
    std::memmove(s.pixels.data(), s.pixels.data() + row_bytes, row_bytes * (s.rows - 1));
    std::memset(s.pixels.data() + row_bytes * (s.rows - 1), 0, row_bytes);
    MarkPixels(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1);
  }
  MarkAllRows();
}

// The cursor goes to column 1 of the next row, scrolling at the bottom.
void NextRow() {
  g_screen.cursor_col = 1;
  if (g_screen.cursor_row >= g_screen.rows) {
    g_screen.cursor_row = g_screen.rows;
    ScrollUp();
  } else {
    ++g_screen.cursor_row;
  }
}

void HorizontalRun(int x0, int x1, int y, uint8_t color) {
  if (y < 0 || y >= kGraphicsHeight) return;
  if (x0 > x1) std::swap(x0, x1);
  x0 = std::max(x0, 0);
  x1 = std::min(x1, kGraphicsWidth - 1);
  if (x0 > x1) return;
  std::memset(&PixelAt(x0, y), color, static_cast<size_t>(x1 - x0 + 1));
  MarkPixels(x0, y, x1, y);
}

void VerticalRun(int x, int y0, int y1, uint8_t color) {
  if (x < 0 || x >= kGraphicsWidth) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kGraphicsHeight - 1);
  if (y0 > y1) return;
  for (int y = y0; y <= y1; ++y) PixelAt(x, y) = color;
  MarkPixels(x, y0, x, y1);
}

// Cohen-Sutherland clipping of a segment to the screen, in exact integer
// arithmetic with the crossing points rounded to the nearest pixel.
enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int OutCode(long x, long y) {
  int code = 0;
  if (x < 0) code |= kLeft;
  if (x > kGraphicsWidth - 1) code |= kRight;
  if (y < 0) code |= kTop;
  if (y > kGraphicsHeight - 1) code |= kBottom;
  return code;
}

// a + (b - a) * num / den rounded to the nearest integer, halves away from a.
long Interpolate(long a, long b, long num, long den) {
  long product = (b - a) * num;
  if (den < 0) {
    den = -den;
    product = -product;
  }
  long q = (2 * product + (product >= 0 ? den : -den)) / (2 * den);
  return a + q;
}

bool ClipLine(long& x1, long& y1, long& x2, long& y2) {
  const long ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  int c1 = OutCode(x1, y1);
  int c2 = OutCode(x2, y2);
  while (true) {
    if ((c1 | c2) == 0) return true;
    if (c1 & c2) return false;
    int out = c1 ? c1 : c2;
    long x = 0, y = 0;
    if (out & kTop) {
      y = 0;
      x = Interpolate(ox1, ox2, y - oy1, oy2 - oy1);
    } else if (out & kBottom) {
      y = kGraphicsHeight - 1;
      x = Interpolate(ox1, ox2, y - oy1, oy2 - oy1);
    } else if (out & kLeft) {
      x = 0;
      y = Interpolate(oy1, oy2, x - ox1, ox2 - ox1);
    } else {
      x = kGraphicsWidth - 1;
      y = Interpolate(oy1, oy2, x - ox1, ox2 - ox1);
    }
    if (out == c1) {
      x1 = x;
      y1 = y;
      c1 = OutCode(x1, y1);
    } else {
      x2 = x;
      y2 = y;
      c2 = OutCode(x2, y2);
    }
  }
}

// The scan-line flood fill's work list, allocated once for the program.
struct Span {
  int16_t x_left, x_right, y;
};
std::array<Span, kGraphicsWidth * kGraphicsHeight / 2>& FillStack() {
  static std::array<Span, kGraphicsWidth * kGraphicsHeight / 2> stack;
  return stack;
}

}  // namespace

const std::array<uint32_t, 16> kDefaultPalette = {
    Pack(0, 0, 0),    Pack(0, 0, 42),   Pack(0, 42, 0),   Pack(0, 42, 42),
    Pack(42, 0, 0),   Pack(42, 0, 42),  Pack(42, 21, 0),  Pack(42, 42, 42),
    Pack(21, 21, 21), Pack(21, 21, 63), Pack(21, 63, 21), Pack(21, 63, 63),
    Pack(63, 21, 21), Pack(63, 21, 63), Pack(63, 63, 21), Pack(63, 63, 63)};

void ResetScreen(int text_rows, int video_mode) {
  g_screen = ScreenState{};
  EnterTextScreen(text_rows, video_mode);
}

Cell& CellAt(int row, int col) {
  return g_screen.cells[(row - 1) * kColumns + (col - 1)];
}

void SetColor(int foreground) {
  g_screen.fg = static_cast<uint8_t>(foreground & 15);
}

void SetColor(int foreground, int background) {
  g_screen.fg = static_cast<uint8_t>(foreground & 15);
  g_screen.bg = static_cast<uint8_t>(background & 7);
}

void SetCursor(int row, int column) {
  // A position off the screen leaves the cursor where it is.
  if (row < 1 || row > g_screen.rows || column < 1 || column > kColumns) return;
  g_screen.cursor_row = row;
  g_screen.cursor_col = column;
  ++g_screen.changes.version;
}

void ShowCursor(bool on) {
  g_screen.cursor_visible = on;
  ++g_screen.changes.version;
}

void WriteText(std::string_view text, bool line_end) {
  ScreenState& s = g_screen;
  int room = kColumns - s.cursor_col + 1;
  if (static_cast<int>(text.size()) > room && s.cursor_col != 1) NextRow();
  for (char c : text) {
    if (s.cursor_col > kColumns) NextRow();
    uint8_t code = static_cast<uint8_t>(c);
    if (s.graphics) {
      CellAt(s.cursor_row, s.cursor_col) = Cell{code, s.fg, 0};
      RasterizeCell(s.cursor_row, s.cursor_col, code, s.fg);
    } else {
      CellAt(s.cursor_row, s.cursor_col) = Cell{code, s.fg, s.bg};
    }
    MarkRow(s.cursor_row);
    ++s.cursor_col;
  }
  if (line_end) NextRow();
  ++s.changes.version;
}

void ClearScreen() {
  ScreenState& s = g_screen;
  if (s.graphics) {
    s.cells.fill(Cell{' ', 0, 0});
    s.pixels.fill(0);
    MarkPixels(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1);
  } else {
    s.cells.fill(Cell{' ', s.fg, s.bg});
  }
  MarkAllRows();
  s.cursor_row = 1;
  s.cursor_col = 1;
  ++s.changes.version;
}

void EnterGraphicsScreen() {
  ScreenState& s = g_screen;
  s.graphics = true;
  s.rows = kGraphicsRows;
  s.video_mode = 18;
  s.palette = kDefaultPalette;
  s.pixels.fill(0);
  s.cells.fill(Cell{' ', 0, 0});
  s.fg = 15;
  s.bg = 0;
  s.cursor_row = 1;
  s.cursor_col = 1;
  s.changes.mode = true;
  MarkAllRows();
  MarkPixels(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1);
  ++s.changes.version;
}

void EnterTextScreen(int rows, int video_mode) {
  ScreenState& s = g_screen;
  s.graphics = false;
  s.rows = std::clamp(rows, 1, kMaxRows);
  s.video_mode = video_mode;
  s.palette = kDefaultPalette;
  s.cells.fill(Cell{' ', s.fg, s.bg});
  s.cursor_row = 1;
  s.cursor_col = 1;
  s.changes.mode = true;
  MarkAllRows();
  ++s.changes.version;
}

void PlotPoint(int x, int y, int color) {
  if (!OnScreen(x, y)) return;
  PixelAt(x, y) = Resolve(color);
  MarkPixels(x, y, x, y);
  ++g_screen.changes.version;
}

void DrawLine(int x1, int y1, int x2, int y2, int color) {
  uint8_t c = Resolve(color);
  ++g_screen.changes.version;
  if (y1 == y2) return HorizontalRun(x1, x2, y1, c);
  if (x1 == x2) return VerticalRun(x1, y1, y2, c);
  long ax = x1, ay = y1, bx = x2, by = y2;
  if (!ClipLine(ax, ay, bx, by)) return;
  // A line marks its box: cheaper for the drawing than following it, and
  // the presenter leaves out the marked tiles whose pixels did not change.
  MarkPixels(static_cast<int>(std::min(ax, bx)), static_cast<int>(std::min(ay, by)),
             static_cast<int>(std::max(ax, bx)), static_cast<int>(std::max(ay, by)));
  // Bresenham: one pixel per step along the longer axis, the other axis at
  // the nearest whole position.
  long dx = std::labs(bx - ax), dy = std::labs(by - ay);
  int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  long x = ax, y = ay;
  if (dx >= dy) {
    long error = 2 * dy - dx;
    for (long i = 0; i <= dx; ++i) {
      PixelAt(static_cast<int>(x), static_cast<int>(y)) = c;
      if (error > 0) {
        y += sy;
        error -= 2 * dx;
      }
      error += 2 * dy;
      x += sx;
    }
  } else {
    long error = 2 * dx - dy;
    for (long i = 0; i <= dy; ++i) {
      PixelAt(static_cast<int>(x), static_cast<int>(y)) = c;
      if (error > 0) {
        x += sx;
        error -= 2 * dy;
      }
      error += 2 * dx;
      y += sy;
    }
  }
}

void DrawRect(int x1, int y1, int x2, int y2, int color) {
  uint8_t c = Resolve(color);
  HorizontalRun(x1, x2, y1, c);
  HorizontalRun(x1, x2, y2, c);
  VerticalRun(x1, y1, y2, c);
  VerticalRun(x2, y1, y2, c);
  ++g_screen.changes.version;
}

void FillRect(int x1, int y1, int x2, int y2, int color) {
  uint8_t c = Resolve(color);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kGraphicsWidth - 1);
  y2 = std::min(y2, kGraphicsHeight - 1);
  ++g_screen.changes.version;
  if (x1 > x2 || y1 > y2) return;
  size_t width = static_cast<size_t>(x2 - x1 + 1);
  if (x1 == 0 && x2 == kGraphicsWidth - 1) {
    std::memset(&PixelAt(0, y1), c, width * static_cast<size_t>(y2 - y1 + 1));
  } else {
    for (int y = y1; y <= y2; ++y) std::memset(&PixelAt(x1, y), c, width);
  }
  MarkPixels(x1, y1, x2, y2);
}

void DrawCircle(int cx, int cy, int radius, int color) {
  if (radius <= 0) return;
  uint8_t c = Resolve(color);
  auto plot = [c](int x, int y) {
    if (OnScreen(x, y)) PixelAt(x, y) = c;
  };
  // The tiles of the eight mirror images of the arc from (x0, y0) to
  // (x1, y1): a stretch of at most 16 steps lies within the box of its ends.
  auto mark_arcs = [cx, cy](int x0, int y0, int x1, int y1) {
    for (int mirror = 0; mirror < 8; ++mirror) {
      const int sa = mirror & 1 ? -1 : 1, sb = mirror & 2 ? -1 : 1;
      const bool swap = mirror & 4;
      const int ax = cx + sa * (swap ? y0 : x0), ay = cy + sb * (swap ? x0 : y0);
      const int bx = cx + sa * (swap ? y1 : x1), by = cy + sb * (swap ? x1 : y1);
      const int left = std::max(std::min(ax, bx), 0);
      const int right = std::min(std::max(ax, bx), kGraphicsWidth - 1);
      const int top = std::max(std::min(ay, by), 0);
      const int bottom = std::min(std::max(ay, by), kGraphicsHeight - 1);
      if (left <= right && top <= bottom) MarkPixels(left, top, right, bottom);
    }
  };
  // A small circle marks its box (the tiles inside that stay as they were
  // cost its presenter a comparison, not a conversion); a large one its arcs.
  const bool small = radius <= 4 * kTileSize;
  if (small) {
    const int left = std::max(cx - radius, 0), right = std::min(cx + radius, kGraphicsWidth - 1);
    const int top = std::max(cy - radius, 0), bottom = std::min(cy + radius, kGraphicsHeight - 1);
    if (left <= right && top <= bottom) MarkPixels(left, top, right, bottom);
  }
  // Midpoint circle: each octant point mirrored eight ways.
  int x = 0, y = radius, d = 1 - radius;
  int stretch_x = x, stretch_y = y, steps = 0;
  while (x <= y) {
    plot(cx + x, cy + y);
    plot(cx - x, cy + y);
    plot(cx + x, cy - y);
    plot(cx - x, cy - y);
    plot(cx + y, cy + x);
    plot(cx - y, cy + x);
    plot(cx + y, cy - x);
    plot(cx - y, cy - x);
    if (!small && ++steps == kTileSize) {
      mark_arcs(stretch_x, stretch_y, x, y);
      steps = 0;
      stretch_x = x + 1;
      stretch_y = d < 0 ? y : y - 1;
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  if (steps > 0) mark_arcs(stretch_x, stretch_y, x - 1, y);
  ++g_screen.changes.version;
}

void FloodFill(int x, int y) {
  const uint8_t c = g_screen.fg;
  if (!OnScreen(x, y) || PixelAt(x, y) == c) return;
  ++g_screen.changes.version;
  // Scan-line fill: fill a whole run, then look for runs above and below it.
  auto& stack = FillStack();
  size_t top = 0;
  auto fillable = [c](int px, int py) { return PixelAt(px, py) != c; };
  auto push_runs = [&](int x_left, int x_right, int row) {
    if (row < 0 || row >= kGraphicsHeight) return;
    int px = x_left;
    while (px <= x_right) {
      while (px <= x_right && !fillable(px, row)) ++px;
      if (px > x_right) break;
      int start = px;
      while (px <= x_right && fillable(px, row)) ++px;
      if (top < stack.size()) {
        stack[top++] = Span{static_cast<int16_t>(start), static_cast<int16_t>(px - 1),
                            static_cast<int16_t>(row)};
      }
    }
  };
  stack[top++] = Span{static_cast<int16_t>(x), static_cast<int16_t>(x), static_cast<int16_t>(y)};
  while (top > 0) {
    Span span = stack[--top];
    int row = span.y;
    int left = span.x_left;
    if (!fillable(left, row)) continue;  // already filled through another run
    while (left > 0 && fillable(left - 1, row)) --left;
    int right = span.x_left;
    while (right < kGraphicsWidth - 1 && fillable(right + 1, row)) ++right;
    std::memset(&PixelAt(left, row), c, static_cast<size_t>(right - left + 1));
    MarkPixels(left, row, right, row);
    push_runs(left, right, row - 1);
    push_runs(left, right, row + 1);
  }
}

void SetPaletteEntry(int attribute, uint32_t palette_value) {
  g_screen.palette[attribute & 15] = palette_value;
  g_screen.changes.palette = true;
  ++g_screen.changes.version;
}

void ResetPalette() {
  g_screen.palette = kDefaultPalette;
  g_screen.changes.palette = true;
  ++g_screen.changes.version;
}

Rgb PaletteRgb(uint32_t value) {
  auto scale = [](uint32_t v) { return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63); };
  return Rgb{scale(value & 0xFF), scale((value >> 8) & 0xFF), scale((value >> 16) & 0xFF)};
}

}  // namespace glw::machine
