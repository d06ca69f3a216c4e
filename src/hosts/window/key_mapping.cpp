#include "hosts/window/key_mapping.h"

#include "machine/cp437.h"

namespace glw::platform::window {
namespace {

// Scan codes of the letter keys on the PC keyboard, "a" to "z".
constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with a digit: the PC gives scan codes 120 ("1") to 129 ("0").
constexpr uint8_t AltDigitScanCode(char digit) {
  return digit == '0' ? 129 : static_cast<uint8_t>(119 + (digit - '0'));
}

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
  static constexpr Pad kPad[] = {
      {SDLK_KP_7, '7', 71}, {SDLK_KP_8, '8', 72}, {SDLK_KP_9, '9', 73},     {SDLK_KP_4, '4', 75},
      {SDLK_KP_5, '5', 0},  {SDLK_KP_6, '6', 77}, {SDLK_KP_1, '1', 79},     {SDLK_KP_2, '2', 80},
      {SDLK_KP_3, '3', 81}, {SDLK_KP_0, '0', 82}, {SDLK_KP_PERIOD, '.', 83}};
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
      return shift ? Extended(15) : Char(9);
    case SDLK_HOME:
      return Extended(71);
    case SDLK_UP:
      return Extended(72);
    case SDLK_PAGEUP:
      return Extended(73);
    case SDLK_LEFT:
      return Extended(75);
    case SDLK_RIGHT:
      return Extended(77);
    case SDLK_END:
      return Extended(79);
    case SDLK_DOWN:
      return Extended(80);
    case SDLK_PAGEDOWN:
      return Extended(81);
    case SDLK_INSERT:
      return Extended(82);
    case SDLK_DELETE:
      return Extended(83);
    case SDLK_F11:
      return Extended(133);
    case SDLK_F12:
      return Extended(134);
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return Extended(static_cast<uint8_t>(59 + (sym - SDLK_F1)));
  return std::nullopt;
}

}  // namespace

uint8_t LetterScanCode(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return 0;
  return kLetterScanCodes[letter - 'a'];
}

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
    auto lead = static_cast<uint8_t>(utf8[0]);
    size_t length = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || length > utf8.size()) {
      utf8.remove_prefix(1);
      continue;
    }
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (size_t i = 1; i < length; ++i) {
      auto next = static_cast<uint8_t>(utf8[i]);
      if ((next & 0xC0) != 0x80) valid = false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    utf8.remove_prefix(valid ? length : 1);
    if (!valid || code_point < 0x20 || code_point == 0x7F) continue;
    int code = UnicodeToCp437(code_point);
    if (code <= 0) continue;
    key = KeyText::Char(static_cast<uint8_t>(code));
    return true;
  }
  return false;
}

}  // namespace glw::platform::window
