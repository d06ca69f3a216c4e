#include "hosts/window/tone_player.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace glw::platform::window {
namespace {

// Loud enough to hear, soft enough not to startle: about a sixth of full scale.
constexpr int16_t kAmplitude = 5000;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether there is anything to play on: a sound server of the session, or a
// sound card's playback device. Without one SDL would still try ALSA, whose
// library fills stderr with its complaints about the missing card; no
// device means silence, quietly. A driver named in SDL_AUDIODRIVER is
// always tried.
bool SoundDeviceAtHand() {
  if (Set("SDL_AUDIODRIVER") || Set("PULSE_SERVER") || Set("PIPEWIRE_REMOTE")) return true;
  std::error_code error;
  if (Set("XDG_RUNTIME_DIR")) {
    const std::filesystem::path runtime = std::getenv("XDG_RUNTIME_DIR");
    if (std::filesystem::exists(runtime / "pulse" / "native", error) ||
        std::filesystem::exists(runtime / "pipewire-0", error)) {
      return true;
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p")) return true;
  }
  return false;
}

}  // namespace

void TonePlayer::FillSquareWave(int16_t* samples, int count, int hz, int rate, double& phase) {
  if (hz <= 0 || rate <= 0) {
    for (int i = 0; i < count; ++i) samples[i] = 0;
    return;
  }
  const double step = static_cast<double>(hz) / rate;
  for (int i = 0; i < count; ++i) {
    samples[i] = phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    phase += step;
    if (phase >= 1.0) phase -= std::floor(phase);
  }
}

void TonePlayer::Callback(void* self, Uint8* stream, int length) {
  auto* player = static_cast<TonePlayer*>(self);
  FillSquareWave(reinterpret_cast<int16_t*>(stream), length / 2,
                 player->hz_.load(std::memory_order_relaxed), player->rate_, player->phase_);
}

bool TonePlayer::Open() {
  if (device_ != 0) return true;
  if (unavailable_) return false;
  if (!SoundDeviceAtHand() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    unavailable_ = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a one-tick tone still sounds like one
  want.callback = &TonePlayer::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unavailable_ = true;
    return false;
  }
  rate_ = have.freq;
  return true;
}

void TonePlayer::Start(int hz) {
  if (!Open()) return;
  hz_.store(hz, std::memory_order_relaxed);
  SDL_PauseAudioDevice(device_, 0);
}

void TonePlayer::Stop() {
  if (device_ == 0) return;
  hz_.store(0, std::memory_order_relaxed);
  SDL_PauseAudioDevice(device_, 1);
}

void TonePlayer::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unavailable_ = false;
}

}  // namespace glw::platform::window
