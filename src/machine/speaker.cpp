/*
 * A tone blocks its caller: the host starts the sound, WaitTicks spans its length, and the host is
 * then told to stop.
 */
#include "machine/speaker.h"

#include "machine/clock.h"
#include "machine/host.h"

namespace glw::machine {

int ToneDivisor(int frequency) {
  // 100 gives 11900; a larger quotient keeps its low 16 bits, so 18 gives 66111 - 65536 = 575.
  return frequency > 0 ? (1'190'000 / frequency) & 0xFFFF : 0;
}

void PlayTone(int frequency, int ticks) {
  if (frequency < 37) return;
  TheHost().ToneOn(frequency, ticks);
  WaitTicks(ticks);
  TheHost().ToneOff();
}

void PlayTune(int number) {
  if (number != 1) return;
  WaitTicks(1);
  PlayTone(100, 5);
}

}  // namespace glw::machine
