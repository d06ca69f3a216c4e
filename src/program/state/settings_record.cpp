/*
 * Holds the live settings and converts a record to and from its fixed byte image. Encoding and
 * decoding share one walk over the 18 words, so their order cannot differ; the two reserved blocks
 * follow, making 36 + 8 + 230 = 274 bytes.
 */
#include "program/state/settings_record.h"

#include "program/state/shared_state.h"

namespace glw {

SettingsRecord g_settings;
KeptSettings g_kept_settings;

namespace {

// The fields in record order, for encoding and decoding.
template <typename Record, typename Visit>
void ForEachField(Record& r, Visit visit) {
  // This order is the stored layout: moving an entry would give existing files another meaning.
  for (auto* field : {&r.PatternNumber, &r.CharacterIndex, &r.GreetingIndex, &r.LedgeShape,
                      &r.LedgeSize, &r.LedgeFilled, &r.LineColor, &r.SpareWord, &r.TaleFade,
                      &r.Slowdown, &r.SlowdownStep, &r.ColorRange, &r.Foreground, &r.Background,
                      &r.MenuForeground, &r.MenuBackground, &r.ResidentMode, &r.TsrTimeout}) {
    visit(*field);
  }
}

}  // namespace

SettingsBytes EncodeSettings(const SettingsRecord& record) {
  SettingsBytes bytes{};
  size_t at = 0;
  ForEachField(record, [&](const int16_t& v) {
    // Going through unsigned keeps the bits of negative values: -1 is stored as FF FF and decodes
    // back to -1.
    uint16_t u = static_cast<uint16_t>(v);
    bytes[at++] = static_cast<uint8_t>(u & 0xFF);
    bytes[at++] = static_cast<uint8_t>(u >> 8);
  });
  for (uint8_t b : record.ReservedA) bytes[at++] = b;
  for (uint8_t b : record.ReservedB) bytes[at++] = b;
  return bytes;
}

SettingsRecord DecodeSettings(const SettingsBytes& bytes) {
  SettingsRecord record;
  size_t at = 0;
  ForEachField(record, [&](int16_t& v) {
    v = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
  });
  for (uint8_t& b : record.ReservedA) b = bytes[at++];
  for (uint8_t& b : record.ReservedB) b = bytes[at++];
  return record;
}

void DefaultSettings() {
  g_settings = SettingsRecord{};
  // ColorDisplay must already be set when this runs.
  g_settings.MenuBackground = g_shared.ColorDisplay ? 1 : 0;
}

}  // namespace glw
