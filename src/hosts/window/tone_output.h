// The sound device's side of the window host's speaker: what the sound part
// (src/hosts/window/sound/, SDL's audio) offers the tone player. The part is
// a module of its own where the hosts are modules, opened at the first
// tone, so that a run that sounds none loads no sound library.
#pragma once

#include <cmath>
#include <cstdint>

namespace glw::hosts::window {

struct ToneOutput {
  // Opens the device; false where there is none (the tones stay silent).
  bool (*open)() = nullptr;
  // Plays a square wave of the frequency; 0 is silence.
  void (*play)(int hz) = nullptr;
  // Gives the device back; a later open takes it again.
  void (*close)() = nullptr;
};

// Loud enough to hear, soft enough not to startle: about a sixth of full scale.
inline constexpr int16_t kToneAmplitude = 5000;

// Fills a buffer of signed 16-bit mono samples with the square wave of the
// frequency, continuing from the phase (a fraction of a period).
inline void FillSquareWave(int16_t* samples, int count, int hz, int rate, double& phase) {
  if (hz <= 0 || rate <= 0) {
    for (int i = 0; i < count; ++i) samples[i] = 0;
    return;
  }
  const double step = static_cast<double>(hz) / rate;
  for (int i = 0; i < count; ++i) {
    samples[i] = phase < 0.5 ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
    phase += step;
    if (phase >= 1.0) phase -= std::floor(phase);
  }
}

}  // namespace glw::hosts::window
