#include <gtest/gtest.h>

#include <vector>

#include "hosts/window/tone_output.h"

namespace glw::hosts::window {
namespace {

TEST(TonePlayerTest, SquareWaveIsHighThenLowForHalfAPeriodEach) {
  // 1000 Hz at 8000 samples a second: four samples up, four down.
  std::vector<int16_t> samples(20);
  double phase = 0;
  FillSquareWave(samples.data(), 12, 1000, 8000, phase);
  FillSquareWave(samples.data() + 12, 8, 1000, 8000, phase);  // goes on in phase
  for (int i = 0; i < 20; ++i) {
    bool high = (i / 4) % 2 == 0;
    EXPECT_EQ(samples[i] > 0, high) << "sample " << i;
    EXPECT_NE(samples[i], 0) << "sample " << i;
  }
  EXPECT_EQ(samples[0], -samples[4]);
}

TEST(TonePlayerTest, NoFrequencyIsSilence) {
  std::vector<int16_t> samples(8, 7);
  double phase = 0.25;
  FillSquareWave(samples.data(), 8, 0, 44100, phase);
  for (int16_t s : samples) EXPECT_EQ(s, 0);
}

}  // namespace
}  // namespace glw::hosts::window
