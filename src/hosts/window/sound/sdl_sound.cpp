// The speaker's square wave on SDL's audio device, which goes to the
// session's sound server (PipeWire, PulseAudio) or a sound card.
#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "hosts/window/tone_output.h"

namespace glw::hosts::window {
namespace {

struct SoundState {
  SDL_AudioDeviceID device = 0;
  int rate = 0;
  std::atomic<int> hz{0};
  double phase = 0;  // touched only by the audio thread
};
SoundState g_sound;

void Callback(void*, Uint8* stream, int length) {
  FillSquareWave(reinterpret_cast<int16_t*>(stream), length / 2,
                 g_sound.hz.load(std::memory_order_relaxed), g_sound.rate, g_sound.phase);
}

bool Open() {
  if (g_sound.device != 0) return true;
  // The program's own handlers turn SIGINT and SIGTERM into a quit request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // With no session bus to find, libdbus would start one of its own
  // (dbus-daemon --autolaunch) that outlives us: an address it cannot use
  // makes it go without.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const bool bus_at_hand = (address != nullptr && *address != '\0') ||
                           (runtime != nullptr && *runtime != '\0' &&
                            ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0);
  if (!bus_at_hand) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a one-tick tone still sounds like one
  want.callback = &Callback;
  SDL_AudioSpec have{};
  g_sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (g_sound.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  g_sound.rate = have.freq;
  return true;
}

void Play(int hz) {
  if (g_sound.device == 0) return;
  g_sound.hz.store(hz, std::memory_order_relaxed);
  SDL_PauseAudioDevice(g_sound.device, hz > 0 ? 0 : 1);
}

void Close() {
  if (g_sound.device == 0) return;
  SDL_CloseAudioDevice(g_sound.device);
  g_sound.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

extern "C" const ToneOutput glw_window_sound{.open = Open, .play = Play, .close = Close};

}  // namespace glw::hosts::window

#if defined(__SANITIZE_ADDRESS__)
// The D-Bus connection that SDL may open keeps a buffer past SDL_Quit; it
// is not this program's leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif
