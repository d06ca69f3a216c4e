// The keyboard's keys as xkbcommon names them, for the hosts' one key table
// (services/key_meaning.h): a key's keysym on its first level (what its key
// cap shows, unshifted) becomes the HostKey, and the state's modifiers the
// KeyModifiers. The text a key types comes from xkbcommon itself.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include "hosts/services/key_meaning.h"

namespace glw::platform::wayland {

// The key of a first-level keysym.
KeyDown KeyDownOfKeysym(xkb_keysym_t keysym);
// The modifiers a state has in effect (AltGr is ISO Level 3 Shift).
KeyModifiers ModifiersOf(xkb_state* state);

}  // namespace glw::platform::wayland
