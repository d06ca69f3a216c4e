// The PC speaker as a square wave on the SDL audio device. The device is
// opened at the first tone; without one the tones are silent, and the
// program still waits their ticks.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace glw::platform::window {

class TonePlayer {
 public:
  TonePlayer() = default;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  ~TonePlayer() { Close(); }

  void Start(int hz);
  void Stop();
  // Gives the device back (and the audio subsystem); a later tone reopens it.
  void Close();

  // Fills a buffer of signed 16-bit mono samples with the square wave of
  // the frequency, continuing from the phase (a fraction of a period).
  static void FillSquareWave(int16_t* samples, int count, int hz, int rate, double& phase);

 private:
  static void Callback(void* self, Uint8* stream, int length);
  bool Open();

  SDL_AudioDeviceID device_ = 0;
  bool unavailable_ = false;  // opening failed once: stay silent
  int rate_ = 0;
  std::atomic<int> hz_{0};
  double phase_ = 0;  // touched only by the audio thread
};

}  // namespace glw::platform::window
