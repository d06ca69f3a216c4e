// The keyboard's keys as xkbcommon names them, for the hosts' one key table
// (services/key_meaning.h): a key's keysym on its first level (what its key
// cap shows, unshifted) becomes the HostKey, and the state's modifiers the
// KeyModifiers. The text a key types comes from xkbcommon itself.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string>

#include "hosts/services/key_meaning.h"

namespace glw::hosts::wayland {

// One key pressed, as the program's key table names it, with the text the
// keyboard's layout gives it.
struct KeyPress {
  KeyDown key;
  KeyModifiers modifiers;
  std::string text;  // UTF-8
};

// The key of the keymap's key code (an evdev code plus 8) in the state.
KeyPress KeyPressOf(xkb_keymap* keymap, xkb_state* state, uint32_t code);

// The key of a first-level keysym.
KeyDown KeyDownOfKeysym(xkb_keysym_t keysym);
// The modifiers a state has in effect (AltGr is ISO Level 3 Shift).
KeyModifiers ModifiersOf(xkb_state* state);

}  // namespace glw::hosts::wayland
