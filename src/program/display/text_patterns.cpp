// The text patterns: Blew Pie (a random walk), Random Spots (a cell anywhere)
// and Dizzy (straight runs turning clockwise). One cell per step, in the
// drawing character and colour, with colour periods of random length.
#include <cmath>
#include <string>

#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"

namespace glw {
namespace {

// Both counts start at 0, so the very first step (1 > 0) opens a period and each pattern gets its
// glyph or colour before drawing.
struct ColorPeriod {
  int16_t StepCount = 0;
  int16_t Period = 0;
};

struct BlewPieState {
  bool Started = false;
  int16_t Row = 0, Col = 0;
  ColorPeriod period;
  std::string Glyph;
};

struct RandomSpotsState {
  ColorPeriod period;
  std::string Glyph;
  int16_t Row = 0, Col = 0;
};

struct DizzyState {
  bool Started = false;
  int16_t Row = 0, Col = 0;
  ColorPeriod period;
  std::string Glyph;
  int16_t RunCount = 0, RunLength = 0;
  int16_t Direction = 0;  // 0 up, 1 right, 2 down, 3 left
};

BlewPieState blew_pie;
RandomSpotsState random_spots;
DizzyState dizzy;

// Counts a step; returns whether it opened a new colour period.
bool NextInPeriod(ColorPeriod& p, int16_t longest) {
  p.StepCount = Wrap16(p.StepCount + 1);
  // The opening step is counted as 0, so a Period of 3 covers four steps.
  if (p.StepCount <= p.Period) return false;
  p.StepCount = 0;
  p.Period = machine::RandomInRange(1, longest);
  // Without a colour display the period still turns over and returns true, so callers renew their
  // glyph even though the colour stays.
  if (g_shared.ColorDisplay) PickDrawColor();
  return true;
}

void DrawCell(int16_t row, int16_t col, const std::string& glyph) {
  machine::SetColor(g_settings.Foreground);
  machine::SetCursor(row, col);
  machine::WriteText(glyph);
  RecordTrail(row, col);
}

// floor(r() x 3) - 1: a move of -1, 0 or +1.
int RandomMove() {
  return static_cast<int>(std::floor(static_cast<double>(machine::NextRandom()) * 3)) - 1;
}

}  // namespace

// The glyph is fetched at every step here, while the other two patterns keep theirs for a whole
// colour period. Clamp turns a move across an edge into standing still on that axis, so a cell can
// be drawn twice running.
void BlewPieStep() {
  BlewPieState& s = blew_pie;
  if (!s.Started) {
    s.Started = true;
    s.Row = RoundHalfEven(g_shared.PatternRows / 2.0);
    s.Col = 40;
  }
  NextInPeriod(s.period, 200);
  s.Glyph = CharacterString();
  s.Row = Clamp(s.Row + RandomMove(), 1, g_shared.PatternRows);
  s.Col = Clamp(s.Col + RandomMove(), 1, 80);
  DrawCell(s.Row, s.Col, s.Glyph);
}

void RandomSpotsStep() {
  RandomSpotsState& s = random_spots;
  if (NextInPeriod(s.period, 1000)) s.Glyph = CharacterString();
  // Rounding gives the first and last row half the share of the others: with 21 rows, row 1 needs
  // a draw up to 0.025, row 2 the next 0.05.
  s.Row =
      RoundHalfEven(static_cast<double>(machine::NextRandom()) * (g_shared.PatternRows - 1) + 1);
  s.Col = RoundHalfEven(static_cast<double>(machine::NextRandom()) * 79 + 1);
  DrawCell(s.Row, s.Col, s.Glyph);
}

void DizzyStep() {
  DizzyState& s = dizzy;
  if (!s.Started) {
    s.Started = true;
    s.Row = RoundHalfEven(g_shared.ScreenRows / 2.0);
    s.Col = 40;
  }
  if (NextInPeriod(s.period, 50)) s.Glyph = CharacterString();
  s.RunCount = Wrap16(s.RunCount + 1);
  // RunLength starts at 0, so the first step turns from 0 to 1 and the first run goes right. The
  // turning step moves as well, so a RunLength of 3 gives four moves.
  if (s.RunCount > s.RunLength) {
    s.RunCount = 0;
    s.RunLength = RoundHalfEven(static_cast<double>(machine::NextRandom()) * 10 + 1);
    s.Direction = static_cast<int16_t>((s.Direction + 1) % 4);
  }
  // A turn at an edge leaves RunCount alone: the rest of the run continues in the new direction.
  // The step itself redraws the edge cell, because the position is set back before drawing.
  auto turn = [&s] { s.Direction = static_cast<int16_t>((s.Direction + 1) % 4); };
  switch (s.Direction) {
    case 0:
      if (--s.Row < 1) s.Row = 1, turn();
      break;
    case 1:
      if (++s.Col > 80) s.Col = 80, turn();
      break;
    case 2:
      if (++s.Row > g_shared.PatternRows) s.Row = g_shared.PatternRows, turn();
      break;
    default:
      if (--s.Col < 1) s.Col = 1, turn();
      break;
  }
  DrawCell(s.Row, s.Col, s.Glyph);
}

// Clearing the periods along with the positions makes the next step of each pattern fetch a fresh
// glyph; RandomSpots needs no Started flag for that reason.
void ResetTextPatterns() {
  blew_pie = {};
  random_spots = {};
  dizzy = {};
}

}  // namespace glw
