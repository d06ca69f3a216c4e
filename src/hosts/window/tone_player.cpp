#include "hosts/window/tone_player.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosts/registry.h"

namespace glw::hosts::window {

#if defined(GLW_SOUND_LINKED)
extern "C" const ToneOutput glw_window_sound;
#endif

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether there is anything to play on: a sound server of the session, or a
// sound card's playback device. Without one the sound library would still
// try ALSA, which fills stderr with its complaints about the missing card;
// no device means silence, quietly (and no sound library loaded). A driver
// named in SDL_AUDIODRIVER is always tried.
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

// The sound part: linked in, in a module of its own, or absent (silence).
const ToneOutput* SoundPart() {
#if defined(GLW_SOUND_LINKED)
  return &glw_window_sound;
#elif defined(GLW_SOUND_MODULE)
  std::string error;
  return static_cast<const ToneOutput*>(
      OpenModuleSymbol(GLW_SOUND_MODULE, "glw_window_sound", error));
#else
  return nullptr;
#endif
}

}  // namespace

bool TonePlayer::Open() {
  if (open_) return true;
  if (unavailable_) return false;
  if (output_ == nullptr && SoundDeviceAtHand()) output_ = SoundPart();
  open_ = output_ != nullptr && output_->open();
  unavailable_ = !open_;
  return open_;
}

void TonePlayer::Start(int hz) {
  if (Open()) output_->play(hz);
}

void TonePlayer::Stop() {
  if (open_) output_->play(0);
}

void TonePlayer::Close() {
  if (!open_) return;
  output_->close();
  open_ = false;
  unavailable_ = false;
}

}  // namespace glw::hosts::window
