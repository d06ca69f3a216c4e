// The private state of Roving Boxes, Ledges and Sticks: shapes that move
// with a fixed velocity and bounce near the edges. Exposed for tests.
#pragma once

#include <array>
#include <cstdint>

namespace glw {

inline constexpr int kStickHistory = 100;

struct RovingBoxesState {
  bool Started = false;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t Dx1 = 0, Dy1 = 0, Dx2 = 0, Dy2 = 0;
};

struct LedgesState {
  bool Started = false;
  int16_t X = 0, Y = 0;
  int16_t Vx = 0, Vy = 0;
  int16_t S = 0;  // half-size, 4 to 30 once running
  int16_t StepCount = 0, PhaseLength = 0;
};

struct SticksState {
  bool Started = false;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t Dx1 = 0, Dy1 = 0, Dx2 = 0, Dy2 = 0;
  // One slot more than the history uses.
  std::array<int16_t, kStickHistory + 1> StickX1{}, StickY1{}, StickX2{}, StickY2{};
  int16_t Index = 0;
  bool Full = false;
};

struct BounceStates {
  RovingBoxesState roving;
  LedgesState ledges;
  SticksState sticks;
};
extern BounceStates g_bounce;

}  // namespace glw
