// The settings record, held in memory for the whole run and stored whole
// as the only record of GLWSETUP.BIN: 274 bytes, 16-bit little-endian fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

// Where the settings file lives: the current directory unless the platform
// names another (created at the first save). A saver drawing into another
// program's window reads the file but never changes it.
struct SettingsPlace {
  std::string directory;  // empty: the current directory
  bool read_only = false;
};
extern SettingsPlace g_settings_place;

using SettingsBytes = std::array<uint8_t, kSettingsRecordSize>;
SettingsBytes EncodeSettings(const SettingsRecord& record);
SettingsRecord DecodeSettings(const SettingsBytes& bytes);

// Every field to its default; MenuBackground follows ColorDisplay.
void DefaultSettings();
// Fills the record from GLWSETUP.BIN (or defaults), with the adjustments of
// loading; may show the settings form.
void LoadSettings();
// Fills the record from a valid GLWSETUP.BIN, with the same adjustments, or
// with the defaults; shows nothing, deletes nothing.
void LoadSettingsQuietly();
// Writes the record to GLWSETUP.BIN: to a new file first, then renamed over
// the old one, so the file always holds either the old or the new record.
void SaveSettings();

}  // namespace glw
