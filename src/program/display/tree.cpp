// The Tree: a holiday tree of text characters with a star and two lines of
// greeting, drawn at random offsets, whose 23 bulbs are switched on or off
// one per step. The figure is one fixed sequence of numbers read front to
// back: the body runs, then the count of bulb and star records, then those
// records. Only this text pattern redraws on RestartPattern.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"

namespace glw {
namespace {

// Body records (row, first column, last column, character); the body ends
// with the first record of row 25. Then the count 28 and the bulb places
// (row, column, character 32) followed by the star.
constexpr std::array<int16_t, 28 * 4 + 1 + 28 * 3> kTreeFigure = {
    // clang-format off
    2, 21, 21, 219,   3, 20, 22, 219,   4, 19, 23, 219,   5, 18, 25, 219,
    6, 16, 26, 219,   7, 19, 27, 219,   8, 17, 25, 219,   9, 15, 26, 219,
    10, 14, 28, 219,  11, 13, 30, 219,  12, 11, 28, 219,  13, 9, 29, 219,
    14, 11, 30, 219,  15, 10, 31, 219,  16, 8, 32, 219,   17, 5, 34, 219,
    18, 3, 33, 219,   19, 7, 34, 219,   20, 6, 36, 219,   21, 4, 38, 219,
    22, 3, 4, 219,    22, 10, 33, 219,  23, 9, 14, 219,   23, 19, 22, 219,
    23, 26, 35, 219,  24, 35, 36, 219,  24, 18, 23, 178,  25, 18, 23, 178,
    28,
    5, 20, 32,   6, 21, 32,   7, 22, 32,   8, 24, 32,   9, 25, 32,   10, 24, 32,
    11, 22, 32,  11, 20, 32,  12, 17, 32,  12, 15, 32,  13, 12, 32,  14, 13, 32,
    15, 16, 32,  15, 18, 32,  16, 22, 32,  16, 26, 32,  17, 30, 32,  18, 29, 32,
    19, 26, 32,  20, 22, 32,  20, 18, 32,  21, 14, 32,  22, 11, 32,
    2, 20, 196,  2, 22, 196,  1, 21, 179,  3, 21, 179,  2, 21, 15,
    // clang-format on
};

constexpr int kBulbSlots = 31;
constexpr int kLastBodyRow = 25;
constexpr int kTreeRows = 25;  // rows the figure spans below RowOffset

struct TreeState {
  bool Drawn = false;
  int16_t RowOffset = 0;
  int16_t ColOffset = 0;
  std::array<int16_t, kBulbSlots> BulbRow{};
  std::array<int16_t, kBulbSlots> BulbCol{};
  std::array<int16_t, kBulbSlots> BulbChar{};
};

TreeState tree;

double Draw() {
  return static_cast<double>(machine::NextRandom());
}

void DrawFigure() {
  TreeState& s = tree;
  s.Drawn = true;
  s.RowOffset = RoundHalfEven(Draw() * 5);
  s.ColOffset = RoundHalfEven(Draw() * 30);
  // On a short screen the figure would run off the bottom; keep it whole.
  if (g_shared.ScreenRows < 30) {
    s.RowOffset = std::min<int16_t>(s.RowOffset, std::max(g_shared.ScreenRows - kTreeRows, 0));
  }
  s.BulbRow.fill(0);
  s.BulbCol.fill(0);
  s.BulbChar.fill(0);
  size_t next = 0;
  auto read = [&next] { return kTreeFigure[next++]; };

  machine::SetColor(2);
  int16_t row = 0;
  do {
    row = read();
    int16_t first = read();
    int16_t last = read();
    int16_t code = read();
    machine::SetCursor(row + s.RowOffset, first + s.ColOffset);
    machine::WriteText(std::string(static_cast<size_t>(last - first + 1), static_cast<char>(code)));
  } while (row != kLastBodyRow);

  machine::SetColor(12);
  int16_t count = read();
  for (int i = 1; i <= count && i < kBulbSlots; ++i) {
    s.BulbRow[i] = read();
    s.BulbCol[i] = read();
    s.BulbChar[i] = read();
    machine::SetCursor(s.BulbRow[i] + s.RowOffset, s.BulbCol[i] + s.ColOffset);
    machine::WriteChar(static_cast<uint8_t>(s.BulbChar[i]));
  }

  machine::SetColor(12);
  machine::SetCursor(s.RowOffset + 3, s.ColOffset + 35);
  machine::WriteText("   H A P P Y", true);
  machine::SetCursor(s.RowOffset + 5, s.ColOffset + 35);
  machine::WriteText("H O L I D A Y S !", true);
}

// The lit colours come from the single-precision 6.4, widened exactly.
constexpr double kLitColorSpan = static_cast<double>(6.4f);

void SwitchBulb() {
  TreeState& s = tree;
  int k = RoundHalfEven(Draw() * 22 + 1);
  machine::SetCursor(s.BulbRow[k] + s.RowOffset, s.BulbCol[k] + s.ColOffset);
  if (Draw() < 0.5) {
    machine::SetColor(2);
    machine::WriteChar(219);
  } else {
    machine::SetColor(RoundHalfEven(Draw() * kLitColorSpan + 9));
    machine::WriteChar(15);
  }
}

}  // namespace

void TreeStep() {
  if (!tree.Drawn || g_shared.RestartPattern) DrawFigure();
  SwitchBulb();
}

void ResetTree() {
  tree = {};
}

}  // namespace glw
