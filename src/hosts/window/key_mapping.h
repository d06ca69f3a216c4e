// How the desktop's key events become the PC keyboard queue's key texts.
// Two kinds of SDL event carry keys: a key-down for every key, and a text
// event for keys that type something. Keys without text (Enter, the function
// and cursor keys, Ctrl and Alt with a letter, the keypad) are taken from
// the key-down through the hosts' one table (services/key_meaning.h);
// everything that types a character comes from the text event, so the
// desktop's keyboard layout and dead keys decide the character. A text
// event that follows a key-down already taken (Alt-T types "t" on X11) is
// dropped by the caller; only keys that type a character arm that drop, so
// a character an input method delivers after an arrow or function key
// without a key-down of its own still arrives.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hosts/services/key_meaning.h"
#include "hosts/services/pc_keyboard.h"

namespace glw::platform::window {

// The key as the hosts' table names it.
KeyDown KeyDownOfSdl(SDL_Keycode sym);

// The meaning of a key-down with the modifier state SDL reports with it.
KeyDownMeaning MapKeyDown(SDL_Keycode sym, uint16_t modifiers);

// Whether SDL may follow a key-down of this key with a text event of its own
// character.
bool KeyDownMayTypeText(SDL_Keycode sym);

}  // namespace glw::platform::window
