// The private state of Meteor Squared, The Third Shape and The Timed Tunnel:
// one rectangle wandering by random steps, the latter two with a ring of the
// shapes drawn so that Tale Fade can wipe the oldest. Exposed for tests.
#pragma once

#include <array>
#include <cstdint>

namespace glw {

inline constexpr int kShapeRingLength = 500;

struct MeteorSquaredState {
  bool Started = false;
  int16_t X = 0, Y = 0;
};

struct ThirdShapeState {
  bool Started = false;
  int16_t X = 0, Y = 0;
  int16_t Index = 0;
  bool Wrapped = false;
  // One slot more than the ring uses.
  std::array<int16_t, kShapeRingLength + 1> ShapeX1{}, ShapeX2{}, ShapeY1{}, ShapeY2{};
};

struct TimedTunnelState {
  bool Started = false;
  int16_t X = 0, Y = 0;
  int16_t Dx = 0, Dy = 0;
  int16_t Side = 0;
  int16_t Index = 0;
  // Top-left corners of the squares drawn; 0 marks a slot not yet written.
  std::array<int16_t, kShapeRingLength + 1> TunnelX{}, TunnelY{};
};

struct ShapeWalkStates {
  MeteorSquaredState meteor;
  ThirdShapeState third;
  TimedTunnelState tunnel;
};
extern ShapeWalkStates g_shape_walk;

}  // namespace glw
