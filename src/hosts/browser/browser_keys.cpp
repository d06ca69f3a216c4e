#include "hosts/browser/browser_keys.h"

#include <optional>

#include "hosts/services/pc_keyboard.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"

namespace glw::hosts::browser {
namespace {

PageKeyMeaning Key(machine::KeyText key) {
  return PageKeyMeaning{PageKeyMeaning::Kind::kKey, key};
}

// The page's names of the keys that have a name in the key script; the
// script's own spelling where they agree.
struct PageName {
  std::string_view page;
  std::string_view script;
};
constexpr PageName kPageNames[] = {
    {"Escape", "Esc"}, {"Enter", "Enter"},    {"Tab", "Tab"},        {"Backspace", "Backspace"},
    {"ArrowUp", "Up"}, {"ArrowDown", "Down"}, {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
    {"Home", "Home"},  {"End", "End"},        {"PageUp", "PgUp"},    {"PageDown", "PgDn"},
    {"Insert", "Ins"}, {"Delete", "Del"},     {"F1", "F1"},          {"F2", "F2"},
    {"F3", "F3"},      {"F4", "F4"},          {"F5", "F5"},          {"F6", "F6"},
    {"F7", "F7"},      {"F8", "F8"},          {"F9", "F9"},          {"F10", "F10"},
};

std::optional<machine::KeyText> NamedKey(std::string_view key) {
  for (const PageName& name : kPageNames) {
    if (key == name.page) return KeyOfName(name.script);
  }
  return std::nullopt;
}

// "KeyA" to "KeyZ" and "Digit0" to "Digit9": the letter or digit at that
// place of a US keyboard; 0 for any other place.
char KeyAtPlace(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return code[3];
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  return 0;
}

// The one character a key types, if `key` is exactly one.
std::optional<char32_t> TypedCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const Utf8Char c = DecodeUtf8(key);
  if (c.kind != Utf8Char::Kind::kChar || c.length != key.size()) return std::nullopt;
  return c.code_point;
}

}  // namespace

PageKeyMeaning MapPageKey(std::string_view key, std::string_view code, int modifiers) {
  const bool shift = (modifiers & kPageShift) != 0;
  const bool alt_graph = (modifiers & kPageAltGraph) != 0;
  // AltGr arrives as Ctrl and Alt on some systems; either way it types.
  const bool alt = (modifiers & kPageAlt) != 0 && !alt_graph;
  const bool ctrl = (modifiers & kPageCtrl) != 0 && !alt_graph;
  if ((modifiers & kPageMeta) != 0) return {};

  if (alt && key == "Enter") return PageKeyMeaning{PageKeyMeaning::Kind::kToggleFullScreen, {}};
  if (key == "Tab" && shift) return Key(machine::KeyText::Extended(scan::kShiftTab));
  if (auto named = NamedKey(key)) return Key(*named);

  const char place = KeyAtPlace(code);
  if (alt) {
    if (place >= 'A' && place <= 'Z') return Key(machine::KeyText::Extended(LetterScanCode(place)));
    if (place >= '0' && place <= '9')
      return Key(machine::KeyText::Extended(AltDigitScanCode(place)));
    return {};
  }
  const std::optional<char32_t> typed = TypedCharacter(key);
  if (ctrl) {
    char letter = 0;
    if (typed && *typed < 0x80 && LetterScanCode(static_cast<char>(*typed)) != 0) {
      letter = static_cast<char>(*typed);
    } else if (place >= 'A' && place <= 'Z') {
      letter = place;
    }
    if (letter == 0) return {};
    return Key(machine::KeyText::Char(static_cast<uint8_t>((letter & 0x1F))));
  }
  if (!typed || *typed < 0x20 || *typed == 0x7F) return {};
  const int cp437 = machine::UnicodeToCp437(*typed);
  if (cp437 <= 0) return {};
  return Key(machine::KeyText::Char(static_cast<uint8_t>(cp437)));
}

}  // namespace glw::hosts::browser
