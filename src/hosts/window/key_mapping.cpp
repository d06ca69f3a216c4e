#include "hosts/window/key_mapping.h"

#include "hosts/services/pc_keyboard.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"

namespace glw::platform::window {
namespace {

KeyDownMeaning Key(KeyText key) {
  return KeyDownMeaning{KeyDownMeaning::Kind::kKey, key};
}
KeyDownMeaning Char(uint8_t code) {
  return Key(KeyText::Char(code));
}
KeyDownMeaning Extended(uint8_t scan) {
  return Key(KeyText::Extended(scan));
}

// The keypad: its digits while it types numbers (Num Lock on, or off with
// Shift, as on the PC), otherwise its cursor and editing keys.
std::optional<KeyDownMeaning> KeypadKey(SDL_Keycode sym, bool numeric) {
  struct Pad {
    SDL_Keycode sym;
    char digit;
    uint8_t scan;  // 0: nothing without Num Lock
  };
  static constexpr Pad kPad[] = {{SDLK_KP_7, '7', scan::kHome},
                                 {SDLK_KP_8, '8', scan::kUp},
                                 {SDLK_KP_9, '9', scan::kPgUp},
                                 {SDLK_KP_4, '4', scan::kLeft},
                                 {SDLK_KP_5, '5', 0},
                                 {SDLK_KP_6, '6', scan::kRight},
                                 {SDLK_KP_1, '1', scan::kEnd},
                                 {SDLK_KP_2, '2', scan::kDown},
                                 {SDLK_KP_3, '3', scan::kPgDn},
                                 {SDLK_KP_0, '0', scan::kIns},
                                 {SDLK_KP_PERIOD, '.', scan::kDel}};
  for (const Pad& pad : kPad) {
    if (pad.sym != sym) continue;
    if (numeric) return Char(static_cast<uint8_t>(pad.digit));
    if (pad.scan == 0) return KeyDownMeaning{};
    return Extended(pad.scan);
  }
  switch (sym) {
    case SDLK_KP_DIVIDE:
      return Char('/');
    case SDLK_KP_MULTIPLY:
      return Char('*');
    case SDLK_KP_MINUS:
      return Char('-');
    case SDLK_KP_PLUS:
      return Char('+');
    default:
      return std::nullopt;
  }
}

// Keys that mean the same with or without Shift and Ctrl.
std::optional<KeyDownMeaning> FixedKey(SDL_Keycode sym, bool shift) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Char(13);
    case SDLK_ESCAPE:
      return Char(27);
    case SDLK_BACKSPACE:
      return Char(8);
    case SDLK_TAB:
      return shift ? Extended(scan::kShiftTab) : Char(9);
    case SDLK_HOME:
      return Extended(scan::kHome);
    case SDLK_UP:
      return Extended(scan::kUp);
    case SDLK_PAGEUP:
      return Extended(scan::kPgUp);
    case SDLK_LEFT:
      return Extended(scan::kLeft);
    case SDLK_RIGHT:
      return Extended(scan::kRight);
    case SDLK_END:
      return Extended(scan::kEnd);
    case SDLK_DOWN:
      return Extended(scan::kDown);
    case SDLK_PAGEDOWN:
      return Extended(scan::kPgDn);
    case SDLK_INSERT:
      return Extended(scan::kIns);
    case SDLK_DELETE:
      return Extended(scan::kDel);
    case SDLK_F11:
      return Extended(scan::kF11);
    case SDLK_F12:
      return Extended(scan::kF12);
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return Extended(static_cast<uint8_t>(scan::kF1 + (sym - SDLK_F1)));
  return std::nullopt;
}

}  // namespace

KeyDownMeaning MapKeyDown(SDL_Keycode sym, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // AltGr types characters on many layouts; its text event carries them.
  const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
  const bool num_lock = (modifiers & KMOD_NUM) != 0;

  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    return KeyDownMeaning{KeyDownMeaning::Kind::kToggleFullScreen, {}};
  }
  if (auto pad = KeypadKey(sym, num_lock != shift)) return *pad;
  if (auto fixed = FixedKey(sym, shift)) return *fixed;

  const bool letter = sym >= SDLK_a && sym <= SDLK_z;
  const bool digit = sym >= SDLK_0 && sym <= SDLK_9;
  if (alt) {
    if (letter) return Extended(LetterScanCode(static_cast<char>(sym)));
    if (digit) return Extended(AltDigitScanCode(static_cast<char>(sym)));
    return KeyDownMeaning{};
  }
  if (ctrl && letter) return Char(static_cast<uint8_t>(sym - SDLK_a + 1));
  return KeyDownMeaning{};
}

bool KeyDownMayTypeText(SDL_Keycode sym) {
  if (sym >= ' ' && sym < 0x7F) return true;
  switch (sym) {
    case SDLK_KP_0:
    case SDLK_KP_1:
    case SDLK_KP_2:
    case SDLK_KP_3:
    case SDLK_KP_4:
    case SDLK_KP_5:
    case SDLK_KP_6:
    case SDLK_KP_7:
    case SDLK_KP_8:
    case SDLK_KP_9:
    case SDLK_KP_PERIOD:
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS:
      return true;
    default:
      return false;
  }
}

bool NextTextKey(std::string_view& utf8, KeyText& key) {
  while (!utf8.empty()) {
    Utf8Char c = DecodeUtf8(utf8);
    utf8.remove_prefix(c.kind == Utf8Char::Kind::kIncomplete ? 1 : c.length);
    if (c.kind != Utf8Char::Kind::kChar || c.code_point < 0x20 || c.code_point == 0x7F) continue;
    int code = UnicodeToCp437(c.code_point);
    if (code <= 0) continue;
    key = KeyText::Char(static_cast<uint8_t>(code));
    return true;
  }
  return false;
}

}  // namespace glw::platform::window
