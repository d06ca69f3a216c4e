#include "hosts/window/key_mapping.h"

#include <X11/keysym.h>

namespace glw::hosts::window {

KeyDown KeyDownOfKeysym(uint32_t keysym) {
  struct Named {
    uint32_t keysym;
    HostKey key;
  };
  static constexpr Named kNamed[] = {
      {XK_Return, HostKey::kEnter},
      {XK_KP_Enter, HostKey::kKeypadEnter},
      {XK_Escape, HostKey::kEsc},
      {XK_BackSpace, HostKey::kBackspace},
      {XK_Tab, HostKey::kTab},
      {XK_ISO_Left_Tab, HostKey::kTab},
      {XK_Home, HostKey::kHome},
      {XK_Up, HostKey::kUp},
      {XK_Prior, HostKey::kPgUp},
      {XK_Left, HostKey::kLeft},
      {XK_Right, HostKey::kRight},
      {XK_End, HostKey::kEnd},
      {XK_Down, HostKey::kDown},
      {XK_Next, HostKey::kPgDn},
      {XK_Insert, HostKey::kIns},
      {XK_Delete, HostKey::kDel},
      // The keypad's keys on their first level, whatever Num Lock says:
      // the table decides by the lock.
      {XK_KP_Insert, KeypadDigit(0)},
      {XK_KP_End, KeypadDigit(1)},
      {XK_KP_Down, KeypadDigit(2)},
      {XK_KP_Next, KeypadDigit(3)},
      {XK_KP_Left, KeypadDigit(4)},
      {XK_KP_Begin, KeypadDigit(5)},
      {XK_KP_Right, KeypadDigit(6)},
      {XK_KP_Home, KeypadDigit(7)},
      {XK_KP_Up, KeypadDigit(8)},
      {XK_KP_Prior, KeypadDigit(9)},
      {XK_KP_Delete, HostKey::kKeypadPeriod},
      {XK_KP_Decimal, HostKey::kKeypadPeriod},
      {XK_KP_Divide, HostKey::kKeypadDivide},
      {XK_KP_Multiply, HostKey::kKeypadMultiply},
      {XK_KP_Subtract, HostKey::kKeypadMinus},
      {XK_KP_Add, HostKey::kKeypadPlus},
  };
  for (const Named& named : kNamed) {
    if (named.keysym == keysym) return {named.key};
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    return {KeypadDigit(static_cast<int>(keysym - XK_KP_0))};
  }
  if (keysym >= XK_F1 && keysym <= XK_F12) {
    return {FunctionKey(static_cast<int>(keysym - XK_F1) + 1)};
  }
  // Latin-1's keysyms are their characters, and Unicode's are the
  // character plus 0x1000000; a letter's first level is already lower case.
  // Other keysyms (the older tables of other scripts) carry no character
  // the table needs: what they type comes as text.
  if ((keysym >= 0x20 && keysym < 0x7F) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    char32_t character = keysym;
    if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
    return {HostKey::kCharacter, character};
  }
  if (keysym >= 0x1000100 && keysym <= 0x110FFFF) {
    return {HostKey::kCharacter, static_cast<char32_t>(keysym - 0x1000000)};
  }
  if (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) return {HostKey::kModifier};
  if (keysym == XK_Num_Lock || keysym == XK_Mode_switch || keysym == XK_ISO_Level3_Shift) {
    return {HostKey::kModifier};
  }
  return {HostKey::kCharacter, 0};
}

KeyDownMeaning MapKeyDown(uint32_t base_keysym, KeyModifiers modifiers) {
  return MeaningOfKeyDown(KeyDownOfKeysym(base_keysym), modifiers);
}

}  // namespace glw::hosts::window
