/*
 * Turns a pressed key into what the hosts' key table works on. KeyPressOf finds the keysym on the
 * key's first level and has KeyDownOfKeysym name it, while the modifiers and the typed text come
 * from the state. Shift therefore changes the modifiers and the text but leaves the key the same.
 * Nothing is kept between calls.
 */
#include "hosts/wayland/xkb_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace glw::hosts::wayland {

KeyDown KeyDownOfKeysym(xkb_keysym_t keysym) {
  struct Named {
    xkb_keysym_t keysym;
    HostKey key;
  };
  static constexpr Named kNamed[] = {
      {XKB_KEY_Return, HostKey::kEnter},
      {XKB_KEY_KP_Enter, HostKey::kKeypadEnter},
      {XKB_KEY_Escape, HostKey::kEsc},
      {XKB_KEY_BackSpace, HostKey::kBackspace},
      {XKB_KEY_Tab, HostKey::kTab},
      {XKB_KEY_ISO_Left_Tab, HostKey::kTab},
      {XKB_KEY_Home, HostKey::kHome},
      {XKB_KEY_Up, HostKey::kUp},
      {XKB_KEY_Prior, HostKey::kPgUp},
      {XKB_KEY_Left, HostKey::kLeft},
      {XKB_KEY_Right, HostKey::kRight},
      {XKB_KEY_End, HostKey::kEnd},
      {XKB_KEY_Down, HostKey::kDown},
      {XKB_KEY_Next, HostKey::kPgDn},
      {XKB_KEY_Insert, HostKey::kIns},
      {XKB_KEY_Delete, HostKey::kDel},
      // The keypad's keys on their first level, whatever Num Lock says:
      // the table decides by the lock.
      {XKB_KEY_KP_Insert, KeypadDigit(0)},
      {XKB_KEY_KP_End, KeypadDigit(1)},
      {XKB_KEY_KP_Down, KeypadDigit(2)},
      {XKB_KEY_KP_Next, KeypadDigit(3)},
      {XKB_KEY_KP_Left, KeypadDigit(4)},
      {XKB_KEY_KP_Begin, KeypadDigit(5)},
      {XKB_KEY_KP_Right, KeypadDigit(6)},
      {XKB_KEY_KP_Home, KeypadDigit(7)},
      {XKB_KEY_KP_Up, KeypadDigit(8)},
      {XKB_KEY_KP_Prior, KeypadDigit(9)},
      {XKB_KEY_KP_Delete, HostKey::kKeypadPeriod},
      {XKB_KEY_KP_Decimal, HostKey::kKeypadPeriod},
      {XKB_KEY_KP_Divide, HostKey::kKeypadDivide},
      {XKB_KEY_KP_Multiply, HostKey::kKeypadMultiply},
      {XKB_KEY_KP_Subtract, HostKey::kKeypadMinus},
      {XKB_KEY_KP_Add, HostKey::kKeypadPlus},
  };
  // The names go before the character conversion below, which would turn XKB_KEY_KP_Add into a
  // plain '+' and lose that it is a keypad key.
  for (const Named& named : kNamed) {
    if (named.keysym == keysym) return {named.key};
  }
  if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) {
    return {KeypadDigit(static_cast<int>(keysym - XKB_KEY_KP_0))};
  }
  // XKB_KEY_F1 gives 0 + 1 = 1 and XKB_KEY_F12 gives 12.
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
    return {FunctionKey(static_cast<int>(keysym - XKB_KEY_F1) + 1)};
  }
  // Lower case makes XKB_KEY_A and XKB_KEY_a the same key, 0x61. A keysym without a character
  // converts to 0 and so ends as kModifier, as control characters do.
  const uint32_t character = xkb_keysym_to_utf32(xkb_keysym_to_lower(keysym));
  if (character >= ' ' && character != 0x7F) return {HostKey::kCharacter, character};
  return {HostKey::kModifier};
}

KeyPress KeyPressOf(xkb_keymap* keymap, xkb_state* state, uint32_t code) {
  const xkb_keysym_t* first_level = nullptr;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
  xkb_keysym_t base = XKB_KEY_NoSymbol;
  // A key with no keysym on this level leaves XKB_KEY_NoSymbol, which comes out as kModifier; of
  // several keysyms the first counts.
  if (xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &first_level) > 0) {
    base = first_level[0];
  }
  KeyPress press;
  press.key = KeyDownOfKeysym(base);
  press.modifiers = ModifiersOf(state);
  // Unlike the key, the text follows the level and modifiers in effect. It is empty for a key that
  // types nothing, and cut off if it does not fit the buffer with its final NUL.
  char text[64] = {};
  xkb_state_key_get_utf8(state, code, text, sizeof text);
  press.text = text;
  return press;
}

KeyModifiers ModifiersOf(xkb_state* state) {
  auto active = [state](const char* name) {
    // Effective covers held, latched and locked modifiers, so Num Lock counts while its key is up.
    // A name the keymap lacks gives -1, which must not pass for active.
    return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return KeyModifiers{.shift = active(XKB_MOD_NAME_SHIFT),
                      .ctrl = active(XKB_MOD_NAME_CTRL),
                      .alt = active(XKB_MOD_NAME_ALT),
                      .alt_gr = active("Mod5") || active("LevelThree"),
                      .num_lock = active(XKB_MOD_NAME_NUM)};
}

}  // namespace glw::hosts::wayland
