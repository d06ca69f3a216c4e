// What a desktop's key-down means to the program, whatever the desktop's own
// key codes: each host names its key (HostKey, and the character a
// character key carries unshifted) and its modifiers, and this one table
// gives the PC keyboard queue's key text. Keys without text (Enter, the
// function and cursor keys, Ctrl and Alt with a letter, the keypad) come
// from here; every other key that types a character is left to the text the
// desktop's layout gives it (NextTextKey), so dead keys and layouts decide.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/host.h"

namespace glw::hosts {

// The keys the program knows by their place rather than their character.
enum class HostKey : uint8_t {
  kCharacter = 0,  // a key that types KeyDown::base, or one the program has no use for
  kEnter,
  kKeypadEnter,
  kEsc,
  kBackspace,
  kTab,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kF1,  // kF1 + n is F(n + 1), to F12
  kF12 = kF1 + 11,
  kKeypad0,  // kKeypad0 + n is the keypad's digit n
  kKeypad9 = kKeypad0 + 9,
  kKeypadPeriod,
  kKeypadDivide,
  kKeypadMultiply,
  kKeypadMinus,
  kKeypadPlus,
  kModifier,  // Shift, Ctrl, Alt and the lock keys alone
};

// The keypad's digit n (0 to 9), the function key Fn (1 to 12).
constexpr HostKey KeypadDigit(int n) {
  return static_cast<HostKey>(static_cast<int>(HostKey::kKeypad0) + n);
}
constexpr HostKey FunctionKey(int n) {
  return static_cast<HostKey>(static_cast<int>(HostKey::kF1) + n - 1);
}

struct KeyDown {
  HostKey key = HostKey::kCharacter;
  // A character key's unshifted character, letters lower case (what its
  // key cap shows); 0 for none.
  char32_t base = 0;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool alt_gr = false;  // types characters on many layouts: not Alt
  bool num_lock = false;
};

// What a key-down means to the program.
struct KeyDownMeaning {
  enum class Kind {
    kNone,              // nothing: a modifier alone, or a key that types text
    kKey,               // a key text for the queue
    kToggleFullScreen,  // Alt-Enter: the window's own key
  };
  Kind kind = Kind::kNone;
  machine::KeyText key;
};

KeyDownMeaning MeaningOfKeyDown(KeyDown key, KeyModifiers modifiers);

// Whether the key may type a character of its own: the character keys and
// the keypad's digits and signs, not Enter, Tab, Backspace, Esc or the
// function, cursor and editing keys.
bool KeyDownMayTypeText(KeyDown key);

// Takes the next character of a key's or a text event's UTF-8 and gives its
// code page 437 key text; false when the text is used up. Characters the
// code page lacks (and broken UTF-8) are skipped.
bool NextTextKey(std::string_view& utf8, machine::KeyText& key);

}  // namespace glw::hosts
