/*
 * Checks the key mapping from two sides: key presses and typed text. MapKeyDown turns a
 * first-level keysym and its modifiers into a PC key text, a full-screen toggle or nothing, and
 * KeyDownOfKeysym is checked separately for the key and base character it finds. Presses that
 * should give nothing include those that type text, and NextTextKey turns such UTF-8 text into
 * code page 437 bytes. Describe and TextCodes reduce the results to strings and numbers, so that
 * tables and literals can state what is expected.
 */
#include "hosts/window/key_mapping.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glw::hosts::window {
namespace {

using Kind = KeyDownMeaning::Kind;

// Folds kind, length and code into one string, so a single comparison covers all three and a
// failure prints both sides readably. The kind is tested first because the key is read only when
// the press is neither nothing nor the full-screen toggle.
std::string Describe(const KeyDownMeaning& m) {
  if (m.kind == Kind::kNone) return "none";
  if (m.kind == Kind::kToggleFullScreen) return "full screen";
  if (m.key.length == 1) return "char " + std::to_string(m.key.bytes[0]);
  // An extended key has its code in the second byte, so F1 reads "extended 59"; the first byte is
  // not part of the string.
  return "extended " + std::to_string(m.key.bytes[1]);
}

struct KeyCase {
  const char* name;
  uint32_t base;  // the key's first-level keysym
  // Shift reaches the mapping only through here, since the keysym stays first-level: Shift-Tab is
  // XK_Tab with shift set, and the Ctrl-Z row is XK_z with both shift and ctrl.
  KeyModifiers mod;
  // Must match Describe's wording exactly, including the decimal code.
  std::string expected;
};

TEST(KeyMappingTest, KeyPressesGiveThePcKeyTexts) {
  // The rows pin down several rules. Ctrl with a letter gives its place in the alphabet, so C is 3
  // and Z is 26. F1 to F10 count up from 59, which puts F8 at 66, but F11 and F12 jump to 133 and
  // 134. Shift reverses Num Lock on the keypad: key 2 gives "char 50" with exactly one of them on
  // and "extended 80" with both or neither. AltGr overrides Alt, so AltGr-q is left to type its
  // text.
  const std::vector<KeyCase> cases = {
      {"Enter", XK_Return, KeyModifiers{}, "char 13"},
      {"keypad Enter", XK_KP_Enter, KeyModifiers{.num_lock = true}, "char 13"},
      {"Esc", XK_Escape, KeyModifiers{}, "char 27"},
      {"Backspace", XK_BackSpace, KeyModifiers{}, "char 8"},
      {"Tab", XK_Tab, KeyModifiers{}, "char 9"},
      {"Shift-Tab", XK_Tab, KeyModifiers{.shift = true}, "extended 15"},
      {"F1", XK_F1, KeyModifiers{}, "extended 59"},
      {"F3", XK_F3, KeyModifiers{}, "extended 61"},
      {"F4", XK_F4, KeyModifiers{}, "extended 62"},
      {"F8", XK_F8, KeyModifiers{}, "extended 66"},
      {"F10", XK_F10, KeyModifiers{}, "extended 68"},
      {"F11", XK_F11, KeyModifiers{}, "extended 133"},
      {"F12", XK_F12, KeyModifiers{}, "extended 134"},
      {"Home", XK_Home, KeyModifiers{}, "extended 71"},
      {"Up", XK_Up, KeyModifiers{}, "extended 72"},
      {"PgUp", XK_Prior, KeyModifiers{}, "extended 73"},
      {"Left", XK_Left, KeyModifiers{}, "extended 75"},
      {"Right", XK_Right, KeyModifiers{}, "extended 77"},
      {"End", XK_End, KeyModifiers{}, "extended 79"},
      {"Down", XK_Down, KeyModifiers{}, "extended 80"},
      {"PgDn", XK_Next, KeyModifiers{}, "extended 81"},
      {"Ins", XK_Insert, KeyModifiers{}, "extended 82"},
      {"Del", XK_Delete, KeyModifiers{}, "extended 83"},
      {"Ctrl-A", XK_a, KeyModifiers{.ctrl = true}, "char 1"},
      {"Ctrl-C", XK_c, KeyModifiers{.ctrl = true}, "char 3"},
      {"Ctrl-Z", XK_z, KeyModifiers{.shift = true, .ctrl = true}, "char 26"},
      {"Alt-T", XK_t, KeyModifiers{.alt = true}, "extended 20"},
      {"Alt-Q", XK_q, KeyModifiers{.alt = true}, "extended 16"},
      {"Alt-A", XK_a, KeyModifiers{.alt = true}, "extended 30"},
      {"Alt-M", XK_m, KeyModifiers{.alt = true, .num_lock = true}, "extended 50"},
      {"Alt-1", XK_1, KeyModifiers{.alt = true}, "extended 120"},
      {"Alt-0", XK_0, KeyModifiers{.alt = true}, "extended 129"},
      {"Alt-Enter", XK_Return, KeyModifiers{.alt = true}, "full screen"},
      {"Alt-keypad Enter", XK_KP_Enter, KeyModifiers{.alt = true}, "full screen"},
      {"a types text", XK_a, KeyModifiers{}, "none"},
      {"Shift-a types text", XK_a, KeyModifiers{.shift = true}, "none"},
      {"space types text", XK_space, KeyModifiers{}, "none"},
      {"AltGr-q types text", XK_q, KeyModifiers{.alt = true, .alt_gr = true}, "none"},
      {"Shift alone", XK_Shift_L, KeyModifiers{.shift = true}, "none"},
      {"keypad 8, Num Lock on", XK_KP_Up, KeyModifiers{.num_lock = true}, "char 56"},
      {"keypad 0, Num Lock on", XK_KP_Insert, KeyModifiers{.num_lock = true}, "char 48"},
      {"keypad point, Num Lock on", XK_KP_Delete, KeyModifiers{.num_lock = true}, "char 46"},
      {"keypad 7, Num Lock off", XK_KP_Home, KeyModifiers{}, "extended 71"},
      {"keypad 8, Num Lock off", XK_KP_Up, KeyModifiers{}, "extended 72"},
      {"keypad 9, Num Lock off", XK_KP_Prior, KeyModifiers{}, "extended 73"},
      {"keypad 4, Num Lock off", XK_KP_Left, KeyModifiers{}, "extended 75"},
      {"keypad 6, Num Lock off", XK_KP_Right, KeyModifiers{}, "extended 77"},
      {"keypad 1, Num Lock off", XK_KP_End, KeyModifiers{}, "extended 79"},
      {"keypad 2, Num Lock off", XK_KP_Down, KeyModifiers{}, "extended 80"},
      {"keypad 3, Num Lock off", XK_KP_Next, KeyModifiers{}, "extended 81"},
      {"keypad 0, Num Lock off", XK_KP_Insert, KeyModifiers{}, "extended 82"},
      {"keypad point, Num Lock off", XK_KP_Delete, KeyModifiers{}, "extended 83"},
      {"keypad 5, Num Lock off", XK_KP_Begin, KeyModifiers{}, "none"},
      {"keypad 2, Num Lock on with Shift", XK_KP_Down,
       KeyModifiers{.shift = true, .num_lock = true}, "extended 80"},
      {"keypad 2, Num Lock off with Shift", XK_KP_Down, KeyModifiers{.shift = true}, "char 50"},
      {"keypad plus", XK_KP_Add, KeyModifiers{}, "char 43"},
      {"keypad minus", XK_KP_Subtract, KeyModifiers{.num_lock = true}, "char 45"},
      {"keypad times", XK_KP_Multiply, KeyModifiers{}, "char 42"},
      {"keypad slash", XK_KP_Divide, KeyModifiers{}, "char 47"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row by name.
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(MapKeyDown(c.base, c.mod)), c.expected) << c.name;
  }
}

// A character key's keysym names its character: Latin-1's are the
// character, Unicode's the character plus 0x1000000; the older tables of
// other scripts carry none the key table needs.
TEST(KeyMappingTest, KeysymsNameTheirKeys) {
  struct Case {
    uint32_t keysym;
    // KeyDownOfKeysym gets no modifiers, so XK_KP_7 and XK_KP_Home must both come out as keypad
    // digit 7; Num Lock can only count later, in MapKeyDown.
    HostKey key;
    // Letters are folded to lower case, so XK_A gives 'a'. Zero means no base character, which
    // does not rule out a character key: XK_Cyrillic_be is still kCharacter.
    char32_t base;
  } cases[] = {
      {XK_a, HostKey::kCharacter, U'a'},
      {XK_A, HostKey::kCharacter, U'a'},
      {XK_7, HostKey::kCharacter, U'7'},
      {XK_space, HostKey::kCharacter, U' '},
      {XK_eacute, HostKey::kCharacter, U'\u00E9'},
      {0x1000431, HostKey::kCharacter, U'\u0431'},  // Cyrillic be, as a Unicode keysym
      {XK_Cyrillic_be, HostKey::kCharacter, 0},
      {XK_KP_7, KeypadDigit(7), 0},
      {XK_KP_Home, KeypadDigit(7), 0},
      {XK_F12, FunctionKey(12), 0},
      {XK_ISO_Left_Tab, HostKey::kTab, 0},
      {XK_Control_L, HostKey::kModifier, 0},
      {XK_ISO_Level3_Shift, HostKey::kModifier, 0},
      {XK_Num_Lock, HostKey::kModifier, 0},
  };
  for (const Case& c : cases) {
    const KeyDown down = KeyDownOfKeysym(c.keysym);
    EXPECT_EQ(down.key, c.key) << std::hex << c.keysym;
    EXPECT_EQ(down.base, c.base) << std::hex << c.keysym;
  }
  // Alt and Ctrl with a letter of another script type it; they are no keys.
  EXPECT_EQ(MapKeyDown(0x1000431, KeyModifiers{.alt = true}).kind, Kind::kNone);
  EXPECT_EQ(MapKeyDown(XK_Cyrillic_be, KeyModifiers{.ctrl = true}).kind, Kind::kNone);
}

// Collects the code of each key the text yields. NextTextKey takes characters off the front of the
// view until none is left; one it cannot turn into a key is passed over without ending the loop,
// so text after it still arrives.
std::vector<int> TextCodes(const std::string& utf8) {
  std::vector<int> codes;
  std::string_view rest(utf8);
  machine::KeyText key;
  while (NextTextKey(rest, key)) {
    // Typed text must never yield an extended key. This has to be an EXPECT, because gtest's
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    EXPECT_EQ(key.length, 1);
    codes.push_back(key.bytes[0]);
  }
  return codes;
}

TEST(KeyMappingTest, TextBecomesCodePage437Characters) {
  EXPECT_EQ(TextCodes("a"), (std::vector<int>{97}));
  // The parentheses around the vector are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(TextCodes("Q+-=/ "), (std::vector<int>{81, 43, 45, 61, 47, 32}));
  // é, Ä, Ö, Ü, ß, £, ñ: the accented letters and signs the code page has.
  EXPECT_EQ(TextCodes("\xC3\xA9\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC2\xA3\xC3\xB1"),
            (std::vector<int>{130, 142, 153, 154, 225, 156, 164}));
  // The euro sign is not in the code page; a control character is no text.
  EXPECT_EQ(TextCodes("x\xE2\x82\xAC\ty"), (std::vector<int>{120, 121}));
  // Broken UTF-8 (a lone continuation byte, a cut-off sequence) is skipped.
  EXPECT_EQ(TextCodes("\x80z\xC3"), (std::vector<int>{122}));
  EXPECT_TRUE(TextCodes("").empty());
}

}  // namespace
}  // namespace glw::hosts::window
