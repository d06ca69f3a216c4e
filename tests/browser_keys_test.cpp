// The web page's key events as PC keys: named keys, typed characters in
// code page 437, Alt and Ctrl with letters and digits by the key's place,
// and the keys the browser keeps.
#include "hosts/browser/browser_keys.h"

#include <gtest/gtest.h>

#include "hosts/services/pc_keyboard.h"

namespace glw::hosts::browser {
namespace {

using Kind = PageKeyMeaning::Kind;

struct Case {
  const char* key;
  const char* code;
  int modifiers;
  Kind kind;
  machine::KeyText text;
};

TEST(BrowserKeysTest, PageKeysBecomeTheKeysOfThePc) {
  const machine::KeyText none{};
  const Case cases[] = {
      // The short-cut keys and the keys of the menus and forms.
      {"F1", "F1", 0, Kind::kKey, machine::KeyText::Extended(59)},
      {"F8", "F8", 0, Kind::kKey, machine::KeyText::Extended(66)},
      {"F10", "F10", 0, Kind::kKey, machine::KeyText::Extended(68)},
      {"PageUp", "PageUp", 0, Kind::kKey, machine::KeyText::Extended(73)},
      {"PageDown", "Numpad3", 0, Kind::kKey, machine::KeyText::Extended(81)},
      {"Escape", "Escape", 0, Kind::kKey, machine::KeyText::Char(27)},
      {"Enter", "NumpadEnter", 0, Kind::kKey, machine::KeyText::Char(13)},
      {"Backspace", "Backspace", 0, Kind::kKey, machine::KeyText::Char(8)},
      {"Tab", "Tab", 0, Kind::kKey, machine::KeyText::Char(9)},
      {"Tab", "Tab", kPageShift, Kind::kKey, machine::KeyText::Extended(scan::kShiftTab)},
      {"ArrowUp", "ArrowUp", 0, Kind::kKey, machine::KeyText::Extended(72)},
      {"ArrowLeft", "ArrowLeft", kPageShift, Kind::kKey, machine::KeyText::Extended(75)},
      {"Home", "Numpad7", 0, Kind::kKey, machine::KeyText::Extended(71)},
      {"Delete", "Delete", 0, Kind::kKey, machine::KeyText::Extended(83)},
      {"Insert", "Insert", 0, Kind::kKey, machine::KeyText::Extended(82)},
      // What the layout types, in code page 437.
      {"q", "KeyQ", 0, Kind::kKey, machine::KeyText::Char('q')},
      {"Q", "KeyQ", kPageShift, Kind::kKey, machine::KeyText::Char('Q')},
      {"z", "KeyY", 0, Kind::kKey, machine::KeyText::Char('z')},  // a German layout
      {"7", "Numpad7", 0, Kind::kKey, machine::KeyText::Char('7')},
      {"+", "NumpadAdd", 0, Kind::kKey, machine::KeyText::Char('+')},
      {"-", "Minus", 0, Kind::kKey, machine::KeyText::Char('-')},
      {" ", "Space", 0, Kind::kKey, machine::KeyText::Char(' ')},
      {"/", "Slash", 0, Kind::kKey, machine::KeyText::Char('/')},
      {"\xC3\xA9", "Digit2", 0, Kind::kKey, machine::KeyText::Char(0x82)},  // é
      {"\xE2\x82\xAC", "KeyE", kPageAltGraph, Kind::kNone, none},           // € has no code
      {"@", "KeyQ", kPageCtrl | kPageAlt | kPageAltGraph, Kind::kKey, machine::KeyText::Char('@')},
      // Alt with a letter or digit by its place, whatever it types there.
      {"t", "KeyT", kPageAlt, Kind::kKey, machine::KeyText::Extended(20)},
      {"\xE2\x80\xA0", "KeyT", kPageAlt, Kind::kKey, machine::KeyText::Extended(20)},  // macOS's †
      {"1", "Digit1", kPageAlt, Kind::kKey, machine::KeyText::Extended(scan::kAlt1)},
      {"0", "Digit0", kPageAlt, Kind::kKey, machine::KeyText::Extended(scan::kAlt0)},
      {",", "Comma", kPageAlt, Kind::kNone, none},
      {"Enter", "Enter", kPageAlt, Kind::kToggleFullScreen, none},
      // Ctrl with a letter: its control character.
      {"a", "KeyA", kPageCtrl, Kind::kKey, machine::KeyText::Char(1)},
      {"Z", "KeyZ", kPageCtrl | kPageShift, Kind::kKey, machine::KeyText::Char(26)},
      {"\xD1\x84", "KeyA", kPageCtrl, Kind::kKey, machine::KeyText::Char(1)},  // a Russian layout
      {"1", "Digit1", kPageCtrl, Kind::kNone, none},
      // Nothing: modifiers alone, dead keys, the browser's own keys.
      {"Shift", "ShiftLeft", kPageShift, Kind::kNone, none},
      {"Dead", "BracketLeft", 0, Kind::kNone, none},
      {"Unidentified", "", 0, Kind::kNone, none},
      {"F11", "F11", 0, Kind::kNone, none},
      {"F12", "F12", 0, Kind::kNone, none},
      {"r", "KeyR", kPageMeta, Kind::kNone, none},
      {"Clear", "Numpad5", 0, Kind::kNone, none},
      {"", "", 0, Kind::kNone, none},
      {"ab", "KeyA", 0, Kind::kNone, none},
      {"\x7F", "", 0, Kind::kNone, none},
      {"\xC3", "", 0, Kind::kNone, none},  // broken UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "key \"" << c.key << "\" code \"" << c.code << "\" modifiers " << c.modifiers);
    const PageKeyMeaning meaning = MapPageKey(c.key, c.code, c.modifiers);
    EXPECT_EQ(meaning.kind, c.kind);
    if (c.kind == Kind::kKey) {
      EXPECT_EQ(meaning.key, c.text)
          << "got length " << int{meaning.key.length} << " bytes " << int{meaning.key.bytes[0]}
          << " " << int{meaning.key.bytes[1]};
    }
  }
}

}  // namespace
}  // namespace glw::hosts::browser
