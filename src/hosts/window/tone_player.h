// The PC speaker as a square wave on the desktop's sound device, through
// the window host's sound part (tone_output.h), opened at the first tone.
// Without a device the tones are silent, and the program still waits their
// ticks.
#pragma once

#include "hosts/window/tone_output.h"

namespace glw::hosts::window {

class TonePlayer {
 public:
  TonePlayer() = default;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  ~TonePlayer() { Close(); }

  void Start(int hz);
  void Stop();
  // Gives the device back; a later tone opens it again.
  void Close();

 private:
  bool Open();

  const ToneOutput* output_ = nullptr;
  bool open_ = false;
  bool unavailable_ = false;  // opening failed once: stay silent
};

}  // namespace glw::hosts::window
