// Roving Boxes, Ledges and Sticks: a shape moving with a fixed velocity that
// bounces near the edges of the pattern area. Roving Boxes and Sticks move
// four coordinates independently and turn them at a 10-pixel margin; Ledges
// moves a breathing square or disc and redraws its velocity every phase.
#include "program/display/bounce_patterns.h"

#include <cmath>

#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"

namespace glw {

BounceStates g_bounce;

namespace {

double Draw() {
  return static_cast<double>(machine::NextRandom());
}

// Turns the velocity when the coordinate's next position lies outside the
// margin; says whether it did.
bool TurnAtMargin(int16_t coordinate, int16_t& velocity, int extent) {
  int next = coordinate + velocity;
  if (next >= 10 && next <= extent - 10) return false;
  velocity = Wrap16(-velocity);
  return true;
}

// Only the first coordinate found out turns in a step, so a corner may pass
// the margin by one step before it turns.
bool MarginBounce(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t& dx1, int16_t& dy1,
                  int16_t& dx2, int16_t& dy2) {
  const int width = g_shared.ScreenWidth, height = g_shared.PatternHeight;
  return TurnAtMargin(x1, dx1, width) || TurnAtMargin(y1, dy1, height) ||
         TurnAtMargin(x2, dx2, width) || TurnAtMargin(y2, dy2, height);
}

}  // namespace

void RovingBoxesStep() {
  RovingBoxesState& s = g_bounce.roving;
  if (!s.Started) {
    const double half_w = g_shared.ScreenWidth / 2.0, half_h = g_shared.PatternHeight / 2.0;
    s.Started = true;
    s.Dx1 = 2;
    s.Dy1 = 1;
    s.Dx2 = -1;
    s.Dy2 = -2;
    s.X1 = RoundHalfEven(half_w - 10);
    s.Y1 = RoundHalfEven(half_h - 10);
    s.X2 = RoundHalfEven(half_w + 10);
    s.Y2 = RoundHalfEven(half_h + 10);
    PickDrawColor();
  }
  if (MarginBounce(s.X1, s.Y1, s.X2, s.Y2, s.Dx1, s.Dy1, s.Dx2, s.Dy2)) PickDrawColor();
  int16_t nx1 = Wrap16(s.X1 + s.Dx1), ny1 = Wrap16(s.Y1 + s.Dy1);
  int16_t nx2 = Wrap16(s.X2 + s.Dx2), ny2 = Wrap16(s.Y2 + s.Dy2);
  // Only the old outline goes; its inside stays, leaving a smeared trail.
  machine::DrawRect(s.X1, s.Y1, s.X2, s.Y2, 0);
  machine::FillRect(nx1, ny1, nx2, ny2);
  machine::DrawRect(nx1, ny1, nx2, ny2, g_settings.LineColor);
  s.X1 = nx1;
  s.Y1 = ny1;
  s.X2 = nx2;
  s.Y2 = ny2;
}

void LedgesStep() {
  LedgesState& s = g_bounce.ledges;
  const int width = g_shared.ScreenWidth, height = g_shared.PatternHeight;
  if (!s.Started) {
    s.Started = true;
    s.X = RoundHalfEven(width / 2.0);
    s.Y = RoundHalfEven(height / 2.0);
    s.S = g_settings.LedgeSize;
    PickDrawColor();
    g_settings.Background = 0;
    machine::FillRect(0, 0, width, height, 0);
  }
  s.StepCount = Wrap16(s.StepCount + 1);
  if (s.StepCount > s.PhaseLength) {
    s.StepCount = 0;
    s.PhaseLength = RoundHalfEven(Draw() * 100 + 1);
    PickDrawColor();
    s.Vx = machine::RandomInRange(-5, 5);
    s.Vy = machine::RandomInRange(-5, 5);
  }
  int breath = static_cast<int>(std::floor(Draw() * static_cast<double>(2.99f))) - 1;
  s.S = Clamp(s.S + breath, 4, 30);
  // At most one bounce a step, against this step's size.
  if (s.X + s.Vx < s.S) {
    s.X = s.S;
    s.Vx = Wrap16(-s.Vx);
  } else if (s.X + s.Vx > width - s.S) {
    s.X = Wrap16(width - s.S);
    s.Vx = Wrap16(-s.Vx);
  } else if (s.Y + s.Vy < s.S) {
    s.Y = s.S;
    s.Vy = Wrap16(-s.Vy);
  } else if (s.Y + s.Vy > height - s.S) {
    s.Y = Wrap16(height - s.S);
    s.Vy = Wrap16(-s.Vy);
  }
  s.X = Wrap16(s.X + s.Vx);
  s.Y = Wrap16(s.Y + s.Vy);
  const int x = s.X, y = s.Y, half = s.S;
  switch (g_settings.LedgeShape) {
    case 1:
      if (g_settings.LedgeFilled) {
        machine::FillRect(x - half, y - half, x + half, y + half);
      } else {
        machine::DrawRect(x - half, y - half, x + half, y + half);
      }
      machine::DrawRect(x - half, y - half, x + half, y + half, g_settings.LineColor);
      break;
    case 2:
      machine::DrawCircle(x, y, half);
      machine::FloodFill(x, y);
      break;
    default:
      machine::PlotPoint(x, y);
      break;
  }
}

void SticksStep() {
  SticksState& s = g_bounce.sticks;
  if (!s.Started) {
    const double half_w = g_shared.ScreenWidth / 2.0, half_h = g_shared.PatternHeight / 2.0;
    s.Started = true;
    s.StickX1.fill(0);
    s.StickY1.fill(0);
    s.StickX2.fill(0);
    s.StickY2.fill(0);
    s.Dx1 = 3;
    s.Dy1 = 1;
    s.Dx2 = -2;
    s.Dy2 = -2;
    s.X1 = RoundHalfEven(half_w - 10);
    s.Y1 = RoundHalfEven(half_h - 10);
    s.X2 = RoundHalfEven(half_w + 10);
    s.Y2 = RoundHalfEven(half_h + 10);
    s.Index = 0;
    // The start line is remembered without being drawn; the first wipe of
    // the history paints attribute 0 along it all the same.
    s.StickX1[0] = s.X1;
    s.StickY1[0] = s.Y1;
    s.StickX2[0] = s.X2;
    s.StickY2[0] = s.Y2;
    s.Full = false;
    PickDrawColor();
  }
  MarginBounce(s.X1, s.Y1, s.X2, s.Y2, s.Dx1, s.Dy1, s.Dx2, s.Dy2);
  s.Index = static_cast<int16_t>((s.Index + 1) % kStickHistory);
  const int i = s.Index;
  if (s.Full && g_settings.TaleFade) {
    machine::DrawLine(s.StickX1[i], s.StickY1[i], s.StickX2[i], s.StickY2[i], 0);
  }
  if (i == kStickHistory - 1) s.Full = true;
  s.X1 = Wrap16(s.X1 + s.Dx1);
  s.Y1 = Wrap16(s.Y1 + s.Dy1);
  s.X2 = Wrap16(s.X2 + s.Dx2);
  s.Y2 = Wrap16(s.Y2 + s.Dy2);
  if (i == 0 || g_shared.RestartPattern) PickDrawColor();
  machine::DrawLine(s.X1, s.Y1, s.X2, s.Y2, g_settings.Foreground);
  s.StickX1[i] = s.X1;
  s.StickY1[i] = s.Y1;
  s.StickX2[i] = s.X2;
  s.StickY2[i] = s.Y2;
}

void ResetBouncePatterns() {
  g_bounce = BounceStates{};
}

}  // namespace glw
