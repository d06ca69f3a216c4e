// The screen model: the TextScreen (a grid of character cells) and the
// GraphicsScreen (640 x 480 attributes with a 16-entry palette), and the
// primitives that draw on them. Hosts only present this model; they read
// it and the change marks below, and never draw into it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace glw::machine {

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 50;
inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;
inline constexpr int kGraphicsRows = 30;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// The graphics screen's change marks are kept per tile, fine enough that a
// few scattered dots mark a few small squares rather than one box around
// them all.
inline constexpr int kTileSize = 16;  // pixels on a side
inline constexpr int kTileColumns = kGraphicsWidth / kTileSize;
inline constexpr int kTileRows = kGraphicsHeight / kTileSize;
static_assert(kTileColumns <= 64, "a tile row is one 64-bit mask");

// What changed since a host last presented; hosts clear what they show.
struct ScreenChanges {
  uint64_t dirty_rows = 0;                        // text rows, bit r - 1 for row r
  std::array<uint64_t, kTileRows> dirty_tiles{};  // bit c of entry r: tile column c, row r
  // Bit l of entry r: a marked tile of row r has pixels written on its line
  // l, so that a reader compares those lines alone.
  std::array<uint16_t, kTileRows> dirty_lines{};
  bool pixels = false;  // some tile is marked
  bool palette = false;
  bool mode = false;     // the surface or its size changed: redraw everything
  uint64_t version = 0;  // bumped by every primitive
  bool Any() const { return dirty_rows || pixels || palette || mode; }
  void Clear() {
    uint64_t kept = version;
    *this = ScreenChanges{};
    version = kept;
  }
};

struct ScreenState {
  bool graphics = false;                          // the GraphicsScreen is in use
  int rows = 25;                                  // text rows of the surface in use
  int video_mode = 3;                             // BIOS video mode number shown in dumps
  std::array<Cell, kColumns * kMaxRows> cells{};  // on the graphics screen: what text wrote
  std::array<uint8_t, kGraphicsWidth * kGraphicsHeight> pixels{};
  std::array<uint32_t, 16> palette{};  // PaletteValues: red + 256 green + 65536 blue
  uint8_t fg = 7;                      // CurrentColor
  uint8_t bg = 0;                      // text background (TextScreen only)
  int cursor_row = 1;
  int cursor_col = 1;  // 81 while the move to the next row is pending
  bool cursor_visible = true;
  ScreenChanges changes;
};

extern ScreenState g_screen;

// The standard 16-colour palette, as PaletteValues.
extern const std::array<uint32_t, 16> kDefaultPalette;

// A fresh TextScreen of the given rows, 7 on 0, cursor at 1, 1.
void ResetScreen(int text_rows = 25, int video_mode = 3);

Cell& CellAt(int row, int col);  // 1-based, unchecked by callers' contract
inline uint8_t& PixelAt(int x, int y) {
  return g_screen.pixels[y * kGraphicsWidth + x];
}

// Text operations (both surfaces).
void SetColor(int foreground);
void SetColor(int foreground, int background);
void SetCursor(int row, int column);
void ShowCursor(bool on);
void WriteText(std::string_view text, bool line_end = false);
inline void WriteChar(uint8_t code) {
  char c = static_cast<char>(code);
  WriteText(std::string_view(&c, 1));
}
void ClearScreen();

// Pixel operations (GraphicsScreen only). A negative colour means CurrentColor.
void EnterGraphicsScreen();
void EnterTextScreen(int rows, int video_mode);
void PlotPoint(int x, int y, int color = -1);
void DrawLine(int x1, int y1, int x2, int y2, int color = -1);
void DrawRect(int x1, int y1, int x2, int y2, int color = -1);
void FillRect(int x1, int y1, int x2, int y2, int color = -1);
void DrawCircle(int cx, int cy, int radius, int color = -1);
void FloodFill(int x, int y);
void SetPaletteEntry(int attribute, uint32_t palette_value);
void ResetPalette();

// The 8-bit RGB of a PaletteValue, each 6-bit intensity v as (v x 255 + 31) / 63.
struct Rgb {
  uint8_t r, g, b;
};
Rgb PaletteRgb(uint32_t palette_value);

}  // namespace glw::machine
