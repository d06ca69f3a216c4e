/*
 * Turns a host's key-down into the PC's key text, without keeping state between calls.
 * MeaningOfKeyDown tries Alt-Enter, the keypad, the fixed keys and then letters and digits with
 * Alt or Ctrl, and the first match wins. A key that none of them claims comes back as kNone, which
 * leaves its character to the text the desktop delivers, read through NextTextKey.
 */
#include "hosts/services/key_meaning.h"

#include <optional>

#include "hosts/services/pc_keyboard.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"

namespace glw::hosts {
namespace {

KeyDownMeaning Key(machine::KeyText key) {
  return KeyDownMeaning{KeyDownMeaning::Kind::kKey, key};
}
KeyDownMeaning Char(uint8_t code) {
  return Key(machine::KeyText::Char(code));
}
KeyDownMeaning Extended(uint8_t scan) {
  return Key(machine::KeyText::Extended(scan));
}

bool IsKeypadDigit(HostKey key) {
  return key >= HostKey::kKeypad0 && key <= HostKey::kKeypad9;
}
int Offset(HostKey key, HostKey first) {
  return static_cast<int>(key) - static_cast<int>(first);
}

// The keypad: its digits while it types numbers (Num Lock on, or off with
// Shift, as on the PC), otherwise its cursor and editing keys.
std::optional<KeyDownMeaning> KeypadKey(HostKey key, bool numeric) {
  // The keys of digits 0 to 9 without Num Lock; 0: nothing (the 5).
  static constexpr uint8_t kPadScan[] = {scan::kIns,  scan::kEnd, scan::kDown,  scan::kPgDn,
                                         scan::kLeft, 0,          scan::kRight, scan::kHome,
                                         scan::kUp,   scan::kPgUp};
  if (IsKeypadDigit(key)) {
    const int digit = Offset(key, HostKey::kKeypad0);
    if (numeric) return Char(static_cast<uint8_t>('0' + digit));
    const uint8_t code = kPadScan[digit];
    // The 5 returns an empty meaning, not nullopt: it is a keypad key that does nothing, so the
    // search ends here.
    if (code == 0) return KeyDownMeaning{};
    return Extended(code);
  }
  switch (key) {
    case HostKey::kKeypadPeriod:
      return numeric ? Char('.') : Extended(scan::kDel);
    case HostKey::kKeypadDivide:
      return Char('/');
    case HostKey::kKeypadMultiply:
      return Char('*');
    case HostKey::kKeypadMinus:
      return Char('-');
    case HostKey::kKeypadPlus:
      return Char('+');
    default:
      // No keypad key, or the keypad's Enter, which FixedKey handles.
      return std::nullopt;
  }
}

// Keys that mean the same with or without Shift and Ctrl.
std::optional<KeyDownMeaning> FixedKey(HostKey key, bool shift) {
  switch (key) {
    case HostKey::kEnter:
    case HostKey::kKeypadEnter:
      return Char(13);
    case HostKey::kEsc:
      return Char(27);
    case HostKey::kBackspace:
      return Char(8);
    case HostKey::kTab:
      // Tab is the one key here that Shift changes.
      return shift ? Extended(scan::kShiftTab) : Char(9);
    case HostKey::kHome:
      return Extended(scan::kHome);
    case HostKey::kUp:
      return Extended(scan::kUp);
    case HostKey::kPgUp:
      return Extended(scan::kPgUp);
    case HostKey::kLeft:
      return Extended(scan::kLeft);
    case HostKey::kRight:
      return Extended(scan::kRight);
    case HostKey::kEnd:
      return Extended(scan::kEnd);
    case HostKey::kDown:
      return Extended(scan::kDown);
    case HostKey::kPgDn:
      return Extended(scan::kPgDn);
    case HostKey::kIns:
      return Extended(scan::kIns);
    case HostKey::kDel:
      return Extended(scan::kDel);
    default:
      break;
  }
  if (key >= HostKey::kF1 && key <= HostKey::kF12) {
    const int n = Offset(key, HostKey::kF1);
    // F1 to F10 have consecutive scan codes, so F5 (n = 4) is kF1 + 4; F11 and F12 lie outside
    // that run.
    if (n == 10) return Extended(scan::kF11);
    if (n == 11) return Extended(scan::kF12);
    return Extended(static_cast<uint8_t>(scan::kF1 + n));
  }
  return std::nullopt;
}

}  // namespace

KeyDownMeaning MeaningOfKeyDown(KeyDown key, KeyModifiers modifiers) {
  const bool alt = modifiers.alt && !modifiers.alt_gr;
  // This comes before FixedKey, which would turn either Enter into character 13 whatever the
  // modifiers.
  if (alt && (key.key == HostKey::kEnter || key.key == HostKey::kKeypadEnter)) {
    return KeyDownMeaning{KeyDownMeaning::Kind::kToggleFullScreen, {}};
  }
  // Shift reverses Num Lock: with both on or both off the two are equal and the keypad gives its
  // cursor keys.
  if (auto pad = KeypadKey(key.key, modifiers.num_lock != modifiers.shift)) return *pad;
  if (auto fixed = FixedKey(key.key, modifiers.shift)) return *fixed;
  if (key.key != HostKey::kCharacter) return KeyDownMeaning{};

  const bool letter = key.base >= 'a' && key.base <= 'z';
  const bool digit = key.base >= '0' && key.base <= '9';
  const char base = static_cast<char>(key.base);
  // Alt goes before Ctrl, so a letter with both held gives the Alt key's scan code.
  if (alt) {
    if (letter) return Extended(LetterScanCode(base));
    if (digit) return Extended(AltDigitScanCode(base));
    return KeyDownMeaning{};
  }
  // Ctrl with a letter gives its place in the alphabet: 'c' - 'a' + 1 is 3, and 'z' gives 26.
  if (modifiers.ctrl && letter) return Char(static_cast<uint8_t>(base - 'a' + 1));
  return KeyDownMeaning{};
}

bool KeyDownMayTypeText(KeyDown key) {
  // A base of 0, a key without a character, fails the first test.
  if (key.key == HostKey::kCharacter) return key.base >= ' ' && key.base != 0x7F;
  return IsKeypadDigit(key.key) || key.key == HostKey::kKeypadPeriod ||
         key.key == HostKey::kKeypadDivide || key.key == HostKey::kKeypadMultiply ||
         key.key == HostKey::kKeypadMinus || key.key == HostKey::kKeypadPlus;
}

// The view is moved past what was read, so a caller repeats the call until it returns false; key
// is then left as it was.
bool NextTextKey(std::string_view& utf8, machine::KeyText& key) {
  while (!utf8.empty()) {
    Utf8Char c = DecodeUtf8(utf8);
    // A sequence cut short gives up a single byte, so the loop still moves on and ends.
    utf8.remove_prefix(c.kind == Utf8Char::Kind::kIncomplete ? 1 : c.length);
    // Control characters are dropped because Enter, Tab and their like already get their key text
    // from MeaningOfKeyDown.
    if (c.kind != Utf8Char::Kind::kChar || c.code_point < 0x20 || c.code_point == 0x7F) continue;
    int code = machine::UnicodeToCp437(c.code_point);
    if (code <= 0) continue;
    key = machine::KeyText::Char(static_cast<uint8_t>(code));
    return true;
  }
  return false;
}

}  // namespace glw::hosts
