// The PC speaker: tones of a frequency for a number of clock ticks.
#pragma once

namespace glw::machine {

// The divisor the PC timer would be given for the frequency.
int ToneDivisor(int frequency);
// Sounds the frequency for the ticks; below 37 Hz no sound and no wait.
void PlayTone(int frequency, int ticks);
// Tune 1, the low buzz: WaitTicks(1), then 100 Hz for 5 ticks.
void PlayTune(int number);

}  // namespace glw::machine
