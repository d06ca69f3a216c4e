// The Wayland host's keys: xkbcommon's keymaps (the US layout, and the
// German one for AltGr) through the hosts' one key table, as a compositor's
// key events reach it: key codes, the state's modifiers and locks, and the
// text the layout types.
#include "hosts/wayland/xkb_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace glw::hosts::wayland {
namespace {

// Evdev key codes (linux/input-event-codes.h) plus xkb's 8.
constexpr uint32_t kEsc = 1 + 8, kDigit1 = 2 + 8, kQ = 16 + 8, kT = 20 + 8, kEnter = 28 + 8,
                   kA = 30 + 8, kC = 46 + 8, kF1 = 59 + 8, kF8 = 66 + 8, kKeypad8 = 72 + 8,
                   kKeypadPoint = 83 + 8, kF11 = 87 + 8, kPgUp = 104 + 8, kLeftShift = 42 + 8,
                   kLeftCtrl = 29 + 8, kLeftAlt = 56 + 8, kRightAlt = 100 + 8, kNumLock = 69 + 8,
                   kTab = 15 + 8;

// Owns an xkbcommon context, keymap and state for one layout. The state persists between calls:
// Press restores the modifiers it used, while a lock set by Toggle stays on for later presses.
class Keyboard {
 public:
  explicit Keyboard(const char* layout) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The null fields leave rules, variant and options to xkbcommon's defaults.
    const xkb_rule_names names{nullptr, "pc105", layout, nullptr, nullptr};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // Without the layout's data there is no keymap, and the state stays null. Ready then returns
    // false, and the tests skip before they call Press.
    if (keymap_) state_ = xkb_state_new(keymap_);
  }
  ~Keyboard() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
  }
  bool Ready() const { return state_ != nullptr; }
  // What pressing the key means with the modifier keys held.
  std::string Press(uint32_t key, const std::vector<uint32_t>& held) {
    // The modifiers go down only around the KeyPressOf call, which reads them from the state, and
    // come up again so that the next case starts without them. The key itself is not fed to the
    // state.
    for (uint32_t modifier : held) xkb_state_update_key(state_, modifier, XKB_KEY_DOWN);
    const KeyPress press = KeyPressOf(keymap_, state_, key);
    for (uint32_t modifier : held) xkb_state_update_key(state_, modifier, XKB_KEY_UP);
    // A meaning as a command or PC key wins; text is considered only when there is none. Thus
    // Alt-1 gives an extended code, while a plain 1 would go on to its text.
    const KeyDownMeaning meaning = MeaningOfKeyDown(press.key, press.modifiers);
    if (meaning.kind == KeyDownMeaning::Kind::kToggleFullScreen) return "full screen";
    if (meaning.kind == KeyDownMeaning::Kind::kKey) {
      // A one-byte key holds its character code; a longer one is an extended key with its code in
      // the second byte, such as 59 for F1.
      return meaning.key.length == 1 ? "char " + std::to_string(meaning.key.bytes[0])
                                     : "extended " + std::to_string(meaning.key.bytes[1]);
    }
    if (!KeyDownMayTypeText(press.key)) return "none";
    std::string codes;
    // The view points into press.text. NextTextKey takes one key after another from it until
    // nothing is left, and several keys would be joined in the result.
    std::string_view text(press.text);
    machine::KeyText typed;
    while (NextTextKey(text, typed)) codes += "text " + std::to_string(typed.bytes[0]);
    return codes.empty() ? "none" : codes;
  }
  // A full press and release switches the lock over; a second call would switch it back.
  void Toggle(uint32_t lock) {
    xkb_state_update_key(state_, lock, XKB_KEY_DOWN);
    xkb_state_update_key(state_, lock, XKB_KEY_UP);
  }

 private:
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

TEST(XkbKeysTest, KeysOfTheUsLayoutGiveThePcKeyTexts) {
  Keyboard us("us");
  if (!us.Ready()) GTEST_SKIP() << "no xkb data for the US layout (xkb-data)";
  struct Case {
    const char* name;
    uint32_t key;
    std::vector<uint32_t> held;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Enter", kEnter, {}, "char 13"},
      {"Esc", kEsc, {}, "char 27"},
      {"Tab", kTab, {}, "char 9"},
      {"Shift-Tab", kTab, {kLeftShift}, "extended 15"},
      {"F1", kF1, {}, "extended 59"},
      {"F8", kF8, {}, "extended 66"},
      {"F11", kF11, {}, "extended 133"},
      {"PgUp", kPgUp, {}, "extended 73"},
      {"Alt-T, the hot key's code", kT, {kLeftAlt}, "extended 20"},
      {"Alt-Shift-T", kT, {kLeftAlt, kLeftShift}, "extended 20"},
      {"Alt-1", kDigit1, {kLeftAlt}, "extended 120"},
      {"Ctrl-C", kC, {kLeftCtrl}, "char 3"},
      {"Alt-Enter", kEnter, {kLeftAlt}, "full screen"},
      {"a types its letter", kA, {}, "text 97"},
      {"Shift-a types A", kA, {kLeftShift}, "text 65"},
      {"Shift-1 types !", kDigit1, {kLeftShift}, "text 33"},
      {"keypad 8 without Num Lock is Up", kKeypad8, {}, "extended 72"},
      {"keypad point without Num Lock is Del", kKeypadPoint, {}, "extended 83"},
      {"Shift alone", kLeftShift, {}, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(us.Press(c.key, c.held), c.expected) << c.name;
  // Comes after the table, whose keypad cases need Num Lock off. It stays on for both presses
  // below: the keypad 8 then gives the digit, code 56, and Shift turns it back into Up.
  us.Toggle(kNumLock);
  EXPECT_EQ(us.Press(kKeypad8, {}), "char 56") << "keypad 8 with Num Lock";
  EXPECT_EQ(us.Press(kKeypad8, {kLeftShift}), "extended 72") << "keypad 8, Num Lock and Shift";
}

// AltGr types characters: it is not Alt, and the layout decides the text.
TEST(XkbKeysTest, AltGrTypesTheLayoutsCharacters) {
  Keyboard de("de");
  if (!de.Ready()) GTEST_SKIP() << "no xkb data for the German layout (xkb-data)";
  EXPECT_EQ(de.Press(kQ, {kRightAlt}), "text 64");  // AltGr-q: @
  // The same key with the left Alt is a hot key: its extended code 16 is the evdev code of Q, not
  // a character.
  EXPECT_EQ(de.Press(kQ, {kLeftAlt}), "extended 16");
}

}  // namespace
}  // namespace glw::hosts::wayland
