// How the desktop's key events become the PC keyboard queue's key texts.
// Two kinds of SDL event carry keys: a key-down for every key, and a text
// event for keys that type something. Keys without text (Enter, the function
// and cursor keys, Ctrl and Alt with a letter, the keypad) are taken from
// the key-down; everything that types a character comes from the text event,
// so the desktop's keyboard layout and dead keys decide the character. A text
// event that follows a key-down already taken (Alt-T types "t" on X11) is
// dropped by the caller; only keys that type a character arm that drop, so
// a character an input method delivers after an arrow or function key
// without a key-down of its own still arrives.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/services/pc_keyboard.h"
#include "machine/backend.h"

namespace glw::platform::window {

// What a key-down means to the program.
struct KeyDownMeaning {
  enum class Kind {
    kNone,              // nothing: a modifier alone, or a key that types text
    kKey,               // a key text for the queue
    kToggleFullScreen,  // Alt-Enter: the window's own key
  };
  Kind kind = Kind::kNone;
  KeyText key;
};

// The meaning of a key-down with the modifier state SDL reports with it.
KeyDownMeaning MapKeyDown(SDL_Keycode sym, uint16_t modifiers);

// Whether SDL may follow a key-down of this key with a text event of its own
// character: the character keys and the keypad's digits and signs, not
// Enter, Tab, Backspace, Esc or the function, cursor and editing keys.
bool KeyDownMayTypeText(SDL_Keycode sym);

// Takes the next character of a text event's UTF-8 and gives its code page
// 437 key text; false when the text is used up. Characters the code page
// lacks (and broken UTF-8) are skipped.
bool NextTextKey(std::string_view& utf8, KeyText& key);

}  // namespace glw::platform::window
