#include "hosts/window/key_mapping.h"

namespace glw::platform::window {

KeyDown KeyDownOfSdl(SDL_Keycode sym) {
  struct Named {
    SDL_Keycode sym;
    HostKey key;
  };
  static constexpr Named kNamed[] = {
      {SDLK_RETURN, HostKey::kEnter},
      {SDLK_KP_ENTER, HostKey::kKeypadEnter},
      {SDLK_ESCAPE, HostKey::kEsc},
      {SDLK_BACKSPACE, HostKey::kBackspace},
      {SDLK_TAB, HostKey::kTab},
      {SDLK_HOME, HostKey::kHome},
      {SDLK_UP, HostKey::kUp},
      {SDLK_PAGEUP, HostKey::kPgUp},
      {SDLK_LEFT, HostKey::kLeft},
      {SDLK_RIGHT, HostKey::kRight},
      {SDLK_END, HostKey::kEnd},
      {SDLK_DOWN, HostKey::kDown},
      {SDLK_PAGEDOWN, HostKey::kPgDn},
      {SDLK_INSERT, HostKey::kIns},
      {SDLK_DELETE, HostKey::kDel},
      {SDLK_KP_0, HostKey::kKeypad0},
      {SDLK_KP_PERIOD, HostKey::kKeypadPeriod},
      {SDLK_KP_DIVIDE, HostKey::kKeypadDivide},
      {SDLK_KP_MULTIPLY, HostKey::kKeypadMultiply},
      {SDLK_KP_MINUS, HostKey::kKeypadMinus},
      {SDLK_KP_PLUS, HostKey::kKeypadPlus},
  };
  for (const Named& named : kNamed) {
    if (named.sym == sym) return {named.key};
  }
  // SDL numbers F1 to F12 and the keypad's 1 to 9 in a row.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    return {FunctionKey(sym - SDLK_F1 + 1)};
  }
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    return {KeypadDigit(sym - SDLK_KP_1 + 1)};
  }
  // A character key's code is its unshifted character.
  if (sym >= ' ' && sym < 0x7F) return {HostKey::kCharacter, static_cast<char32_t>(sym)};
  return {HostKey::kModifier};
}

KeyDownMeaning MapKeyDown(SDL_Keycode sym, uint16_t modifiers) {
  return MeaningOfKeyDown(KeyDownOfSdl(sym), KeyModifiers{.shift = (modifiers & KMOD_SHIFT) != 0,
                                                          .ctrl = (modifiers & KMOD_CTRL) != 0,
                                                          .alt = (modifiers & KMOD_ALT) != 0,
                                                          .alt_gr = (modifiers & KMOD_MODE) != 0,
                                                          .num_lock = (modifiers & KMOD_NUM) != 0});
}

bool KeyDownMayTypeText(SDL_Keycode sym) {
  return platform::KeyDownMayTypeText(KeyDownOfSdl(sym));
}

}  // namespace glw::platform::window
