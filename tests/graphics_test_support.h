// Helpers for the graphics pattern tests: the graphics screen set up as at
// start-up, an independent copy of the random stream so that a test can
// replay the draws a step should take, and pixel comparisons that print
// where two pictures differ.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/random.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "program/control/settings.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw::test {

// The generator written out from its formula, for predicting draws.
struct Replay {
  uint32_t seed;
  double R() {
    seed = (seed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<double>(static_cast<float>(seed) / 16777216.0f);
  }
  static int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
  int InRange(int low, int high) { return Round(low + R() * (high - low)); }
  // floor(r() x 2.99) with the single-precision constant.
  int Floor299() { return static_cast<int>(std::floor(R() * static_cast<double>(2.99f))); }
  // The drawing colour and its outline colour; sets them as the pattern would.
  void PickColor() {
    int fg = 0;
    do {
      fg = Round(R() * g_settings.ColorRange);
    } while (fg == g_settings.Background || fg == 0 || fg == 8);
    int line = 7;
    while (line == fg || line == g_settings.Background) line = line == 7 ? 15 : 0;
    g_settings.Foreground = static_cast<int16_t>(fg);
    g_settings.LineColor = static_cast<int16_t>(line);
    machine::SetColor(fg);
  }
};

// The seed that makes the next draw return k / 2^24.
inline uint32_t SeedBefore(uint32_t k) {
  uint32_t inverse = 1;
  for (int i = 0; i < 24; ++i) inverse *= 2 - 0xFD43FDu * inverse;
  return ((k - 0xC39EC3u) * inverse) & 0xFFFFFF;
}

inline int Pixel(int x, int y) {
  return machine::PixelAt(x, y);
}

using Picture = std::vector<uint8_t>;
inline Picture Pixels() {
  return Picture(machine::g_screen.pixels.begin(), machine::g_screen.pixels.end());
}

inline int CountColor(int color) {
  return static_cast<int>(
      std::count(machine::g_screen.pixels.begin(), machine::g_screen.pixels.end(), color));
}

// Empty when equal; else the number of differing pixels and the first few.
inline std::string PictureDifference(const Picture& actual, const Picture& expected) {
  std::ostringstream out;
  int differing = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (++differing <= 8) {
      out << " (" << i % machine::kGraphicsWidth << "," << i / machine::kGraphicsWidth
          << ")=" << int{actual[i]} << " want " << int{expected[i]};
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ:" + out.str();
}

// The graphics screen of a VGA display as start-up leaves it, with new
// settings and a known seed.
class GraphicsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    g_shared.CommandLine = "/MONTYPE=7";
    SetUpDisplay();
    DefaultSettings();
    machine::g_random.RandomSeed = 0x123456;
  }
  // Blanks the screen and colours without touching pattern state.
  static void FreshScreen() { machine::EnterGraphicsScreen(); }

  // Runs the pattern n steps from the seed, then the model from the same seed
  // on a fresh screen and settings, and requires the same pixels, seed and
  // colours. Patterns take no virtual time of their own.
  void ExpectModelMatches(const std::function<void()>& step,
                          const std::function<void(Replay&)>& model, int n, uint32_t seed) {
    SettingsRecord settings = g_settings;
    SharedState shared = g_shared;
    FreshScreen();
    machine::g_random.RandomSeed = seed;
    for (int i = 0; i < n; ++i) step();
    Picture actual = Pixels();
    auto actual_palette = machine::g_screen.palette;
    uint32_t actual_seed = machine::g_random.RandomSeed;
    SettingsRecord after = g_settings;
    EXPECT_EQ(Host().ElapsedMicros(), 0);

    g_settings = settings;
    g_shared = shared;
    FreshScreen();
    Replay replay{seed};
    for (int i = 0; i < n; ++i) model(replay);
    EXPECT_EQ(actual_seed, replay.seed);
    EXPECT_EQ(PictureDifference(actual, Pixels()), "");
    EXPECT_EQ(actual_palette, machine::g_screen.palette);
    EXPECT_EQ(after.Foreground, g_settings.Foreground);
    EXPECT_EQ(after.LineColor, g_settings.LineColor);
    EXPECT_EQ(after.Background, g_settings.Background);
  }
};

// Rectangles drawn pixel by pixel, clipped, for the models.
inline void ModelFill(int x1, int y1, int x2, int y2, int color) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = std::max(y1, 0); y <= std::min(y2, 479); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, 639); ++x)
      machine::PixelAt(x, y) = static_cast<uint8_t>(color);
  }
}
inline void ModelFrame(int x1, int y1, int x2, int y2, int color) {
  auto plot = [color](int x, int y) {
    if (x >= 0 && x < 640 && y >= 0 && y < 480)
      machine::PixelAt(x, y) = static_cast<uint8_t>(color);
  };
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y1), plot(x, y2);
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) plot(x1, y), plot(x2, y);
}
inline int Current() {
  return machine::g_screen.fg;
}

// A circle outline worked out column by column instead of stepped along:
// in the octant from the top (0 <= x <= y), each column x holds the highest
// row y whose lower edge still lies inside the circle, (y - 1/2)^2 + x^2 <
// r^2, in whole numbers 4x^2 + (2y - 1)^2 < 4r^2; the other seven octants
// are its mirror images. Each pixel is clipped by itself.
inline void ModelCircle(int cx, int cy, int radius, int color) {
  if (radius <= 0) return;  // no outline at all
  auto plot = [color](int x, int y) {
    if (x >= 0 && x < 640 && y >= 0 && y < 480)
      machine::PixelAt(x, y) = static_cast<uint8_t>(color);
  };
  const int64_t limit = 4 * int64_t{radius} * radius;
  for (int x = 0;; ++x) {
    int y = radius;
    while (y > 0 && 4 * int64_t{x} * x + (2 * int64_t{y} - 1) * (2 * y - 1) >= limit) --y;
    if (x > y) break;
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) {
        plot(cx + sx * x, cy + sy * y);
        plot(cx + sx * y, cy + sy * x);
      }
    }
  }
}

// The four-connected fill, one pixel at a time: from an on-screen seed that
// does not hold the colour, every pixel reachable without crossing the
// colour or the screen's edge takes it.
inline void ModelFloodFill(int x, int y, int color) {
  auto open = [color](int px, int py) {
    return px >= 0 && px < 640 && py >= 0 && py < 480 && machine::PixelAt(px, py) != color;
  };
  if (!open(x, y)) return;
  std::vector<std::pair<int, int>> pending = {{x, y}};
  machine::PixelAt(x, y) = static_cast<uint8_t>(color);
  while (!pending.empty()) {
    auto [px, py] = pending.back();
    pending.pop_back();
    for (auto [nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
      if (!open(nx, ny)) continue;
      machine::PixelAt(nx, ny) = static_cast<uint8_t>(color);
      pending.emplace_back(nx, ny);
    }
  }
}

// A seed from which the replayed draws satisfy the predicate.
inline uint32_t FindSeed(const std::function<bool(Replay&)>& wanted) {
  for (uint32_t seed = 0; seed < (1u << 24); ++seed) {
    Replay r{seed};
    if (wanted(r)) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 0;
}

}  // namespace glw::test
