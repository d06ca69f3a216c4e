// The PC keyboard as the program knows it: the scan codes of its keys, the
// letter and digit rows, the Alt-digit codes, and the key names that the
// headless key script uses. Every host maps its own key events onto these.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/host.h"

namespace glw::hosts {

// Scan codes of the keys that are not letters or digits.
namespace scan {
inline constexpr uint8_t kCtrlAt = 3;  // Ctrl-@ arrives as an extended key
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr uint8_t kF10 = 68;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
inline constexpr uint8_t kAlt1 = 120;  // Alt-1 to Alt-9 are 120 to 128, Alt-0 129
inline constexpr uint8_t kAlt0 = 129;
inline constexpr uint8_t kF11 = 133;
inline constexpr uint8_t kF12 = 134;
}  // namespace scan

// The key a host ends a run with when the pointer moves over a pattern or
// a button is pressed, as every screen saver ends: a blank, which is no
// short-cut, no Esc (which would ask to unload a resident copy) and no
// menu's letter.
inline constexpr machine::KeyText kPointerKey = machine::KeyText::Char(' ');

// The scan code of a letter key (either case), 0 for anything else.
uint8_t LetterScanCode(char letter);
// The scan code of a digit key of the main keyboard, 0 for anything else.
uint8_t DigitScanCode(char digit);
// The extended code of Alt with a digit key, 0 for anything but a digit.
uint8_t AltDigitScanCode(char digit);
// The letter ("A" to "Z") or digit of a letter or digit key's scan code;
// 0 for any other code.
char KeyOfScanCode(int scan_code);

// The key text of a key name of the key script, in any case: "Esc",
// "Enter", "Tab", "Backspace", "Space", "At", "F1" to "F10", the cursor and
// editing keys, "Alt-A" to "Alt-Z".
std::optional<machine::KeyText> KeyOfName(std::string_view name);

}  // namespace glw::hosts
