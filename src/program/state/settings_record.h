// The settings record, held in memory for the whole run and stored whole
// as the only record of GLWSETUP.BIN: 274 bytes, 16-bit little-endian fields.
// The patterns, the cards, the dialogs and program control all read it, so
// it lives here, below them; loading and saving the file is program
// control's (control/settings.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace glw {

inline constexpr size_t kSettingsRecordSize = 274;
inline constexpr const char* kSettingsFileName = "GLWSETUP.BIN";

struct SettingsRecord {
  int16_t PatternNumber = 1;
  int16_t CharacterIndex = 0;
  int16_t GreetingIndex = 0;
  int16_t LedgeShape = 1;
  int16_t LedgeSize = 5;
  int16_t LedgeFilled = -1;
  int16_t LineColor = 7;
  int16_t SpareWord = 15;
  int16_t TaleFade = -1;
  int16_t Slowdown = 0;
  int16_t SlowdownStep = 10;
  int16_t ColorRange = 15;
  int16_t Foreground = 7;
  int16_t Background = 0;
  int16_t MenuForeground = 7;
  int16_t MenuBackground = 1;
  int16_t ResidentMode = 0;
  int16_t TsrTimeout = 10;
  std::array<uint8_t, 8> ReservedA{};
  std::array<uint8_t, 230> ReservedB = [] {
    std::array<uint8_t, 230> spaces{};
    spaces.fill(' ');
    return spaces;
  }();
};

extern SettingsRecord g_settings;

// What the file holds that this run replaced for itself: a stored pattern
// that this display cannot show (0: none). The run draws Blew Pie in its
// place, and a save writes the stored number back, until the user picks a
// pattern. A terminal lock then leaves the graphical saver's choice alone.
struct KeptSettings {
  int16_t PatternNumber = 0;
};
extern KeptSettings g_kept_settings;

using SettingsBytes = std::array<uint8_t, kSettingsRecordSize>;
SettingsBytes EncodeSettings(const SettingsRecord& record);
SettingsRecord DecodeSettings(const SettingsBytes& bytes);

// Every field to its default; MenuBackground follows ColorDisplay.
void DefaultSettings();

}  // namespace glw
