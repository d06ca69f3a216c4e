// Number conventions shared by every module: 16-bit integers, round() with
// halves to the even neighbour, and Clamp.
#pragma once

#include <cmath>
#include <cstdint>

namespace glw {

// round(v): the nearest integer, an exact half going to the even neighbour,
// stored into a 16-bit integer. Values beyond the 16-bit range saturate
// rather than overflow.
inline int16_t RoundHalfEven(double v) {
  if (!(v > -32768.5)) return INT16_MIN;  // also catches NaN
  if (v >= 32767.5) return INT16_MAX;
  return static_cast<int16_t>(std::nearbyint(v));  // the default mode rounds halves to even
}

// floor(v) into a 16-bit integer, saturating like RoundHalfEven.
inline int16_t Floor16(double v) {
  if (!(v > -32769.0)) return INT16_MIN;
  if (v >= 32768.0) return INT16_MAX;
  return static_cast<int16_t>(std::floor(v));
}

// Clamp(value, low, high): low if value < low; otherwise high if value > high.
inline int16_t Clamp(int value, int low, int high) {
  if (value < low) return static_cast<int16_t>(low);
  if (value > high) return static_cast<int16_t>(high);
  return static_cast<int16_t>(value);
}

// 16-bit two's complement wrap of an int, for sums the program stores into
// 16-bit fields.
inline int16_t Wrap16(int v) {
  return static_cast<int16_t>(v);
}

}  // namespace glw
