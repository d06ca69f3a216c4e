// How the desktop's key presses become the PC keyboard queue's key texts.
// A key press carries the keysym of the key alone (its first level: what
// its key cap shows, unshifted; XLookupKeysym's index 0), the modifiers
// held, and the text it types after the keyboard layout and the input
// method (dead keys, Compose). Keys without text (Enter, the function and
// cursor keys, Ctrl and Alt with a letter, the keypad) are taken by their
// keysym through the hosts' one table (services/key_meaning.h), and their
// text, if any (Alt-T's "t", Ctrl-C's control character), is dropped;
// every other key goes in as the characters it types, so the desktop's
// layout and dead keys decide them.
#pragma once

#include <cstdint>

#include "hosts/services/key_meaning.h"

namespace glw::hosts::window {

// The key of a first-level keysym, as the hosts' table names it.
KeyDown KeyDownOfKeysym(uint32_t keysym);

// The meaning of a key press: the first-level keysym and the modifiers.
KeyDownMeaning MapKeyDown(uint32_t base_keysym, KeyModifiers modifiers);

}  // namespace glw::hosts::window
