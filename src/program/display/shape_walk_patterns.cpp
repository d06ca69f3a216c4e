// Meteor Squared, The Third Shape and The Timed Tunnel: one rectangle that
// wanders over the graphics screen by random steps. Meteor Squared paints
// solid outlined rectangles between successive points; The Third Shape draws
// outlines and The Timed Tunnel moving squares, both remembering the last 500
// so that Tale Fade can wipe the oldest as each new one appears.
#include "program/display/shape_walk_patterns.h"

#include "common/numbers.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"

namespace glw {

ShapeWalkStates g_shape_walk;

namespace {

double Draw() {
  return static_cast<double>(machine::NextRandom());
}

// A random step of -50 to 50 pixels.
int16_t RandomStride() {
  return RoundHalfEven(Draw() * 100 - 50);
}

// RandomInRange(low, high) again and again until it is not 0.
int16_t NonZeroInRange(int16_t low, int16_t high) {
  int16_t v = 0;
  do {
    v = machine::RandomInRange(low, high);
  } while (v == 0);
  return v;
}

// A colour 0 to ColorRange - 1, black included.
int16_t FlooredColor() {
  return Floor16(Draw() * g_settings.ColorRange);
}

}  // namespace

void MeteorSquaredStep() {
  MeteorSquaredState& s = g_shape_walk.meteor;
  const int width = g_shared.ScreenWidth, height = g_shared.PatternHeight;
  if (!s.Started) {
    s.Started = true;
    s.X = RoundHalfEven(width / 2.0);
    s.Y = RoundHalfEven(height / 2.0);
  }
  int16_t dx = RandomStride();
  int16_t dy = RandomStride();
  // The far bounds are one beyond the last pixel, so the far edge may be clipped.
  int16_t nx = Clamp(s.X + dx, 4, width);
  int16_t ny = Clamp(s.Y + dy, 4, height);
  PickDrawColor();
  machine::FillRect(s.X, s.Y, nx, ny, g_settings.Foreground);
  machine::DrawRect(s.X, s.Y, nx, ny, g_settings.LineColor);
  s.X = nx;
  s.Y = ny;
}

void ThirdShapeStep() {
  ThirdShapeState& s = g_shape_walk.third;
  if (!s.Started) {
    s.Started = true;
    s.X = 320;
    s.Y = 240;
    s.Index = 0;
  }
  s.Index = static_cast<int16_t>((s.Index + 1) % kShapeRingLength);
  int16_t dx = RandomStride();
  int16_t dy = RandomStride();
  int16_t nx = Clamp(s.X + dx, 4, g_shared.ScreenWidth - 4);
  int16_t ny = Clamp(s.Y + dy, 4, g_shared.PatternHeight - 4);
  g_settings.Foreground = FlooredColor();
  machine::DrawRect(s.X, s.Y, nx, ny, g_settings.Foreground);
  s.ShapeX1[s.Index] = s.X;
  s.ShapeY1[s.Index] = s.Y;
  s.ShapeX2[s.Index] = nx;
  s.ShapeY2[s.Index] = ny;
  s.X = nx;
  s.Y = ny;
  if (!g_settings.TaleFade) return;
  if (s.Wrapped) {
    int j = (s.Index + 1) % kShapeRingLength;  // the outline drawn 499 steps ago
    machine::DrawRect(s.ShapeX1[j], s.ShapeY1[j], s.ShapeX2[j], s.ShapeY2[j],
                      g_settings.Background);
  } else if (s.Index == 0) {
    s.Wrapped = true;  // every slot has been written: erasing starts next step
  }
}

void TimedTunnelStep() {
  TimedTunnelState& s = g_shape_walk.tunnel;
  const int width = g_shared.ScreenWidth, height = g_shared.PatternHeight;
  if (!s.Started) {
    s.Started = true;
    s.TunnelX.fill(0);
    s.TunnelY.fill(0);
    s.Index = 0;
    s.X = RoundHalfEven(width / 2.0 + 1);
    s.Y = RoundHalfEven(height / 2.0 + 3);
    s.Dx = NonZeroInRange(-2, 2);
    s.Dy = NonZeroInRange(-2, 2);
    s.Side = 20;
  }
  const int side = s.Side;
  // Touching an edge, whether clamped there or arriving exactly, picks a new
  // speed that may point either way.
  s.X = Clamp(s.X + s.Dx, 1, width - side);
  if (s.X == 1 || s.X == width - side) s.Dx = NonZeroInRange(-3, 3);
  s.Y = Clamp(s.Y + s.Dy, 1, height - side);
  if (s.Y == 1 || s.Y == height - side) s.Dy = NonZeroInRange(-3, 3);
  g_settings.Foreground = FlooredColor();
  machine::FillRect(s.X + 1, s.Y + 1, s.X + side - 1, s.Y + side - 1, 0);
  machine::DrawRect(s.X, s.Y, s.X + side, s.Y + side, g_settings.Foreground);
  s.TunnelX[s.Index] = s.X;
  s.TunnelY[s.Index] = s.Y;
  s.Index = static_cast<int16_t>((s.Index + 1) % kShapeRingLength);
  if (!g_settings.TaleFade) return;
  int j = (s.Index + 1) % kShapeRingLength;  // two beyond the slot just written
  if (s.TunnelX[j] != 0 && s.TunnelY[j] != 0) {
    machine::FillRect(s.TunnelX[j], s.TunnelY[j], s.TunnelX[j] + side, s.TunnelY[j] + side,
                      g_settings.Background);
  }
}

void ResetShapeWalkPatterns() {
  g_shape_walk = ShapeWalkStates{};
}

}  // namespace glw
