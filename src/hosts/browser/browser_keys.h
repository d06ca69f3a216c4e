// How a web page's key events become the PC keyboard queue's key texts.
// A page's key-down carries `key`, what the key types or its name after the
// keyboard layout and Num Lock have had their say, and `code`, the key's
// place on the keyboard whatever the layout. The named keys are the key
// script's names (pc_keyboard.h) where the page spells them the same, with
// the page's own spellings of the others; a key that types a character
// gives that character's code page 437 code; Alt with a letter or digit is
// read by the key's place, since on some layouts Alt changes what it types.
// The browser keeps its own keys: F11 and F12, and anything with the Meta
// (Windows, Command) key.
#pragma once

#include <string_view>

#include "machine/host.h"

namespace glw::hosts::browser {

// The modifier bits the page reports with a key-down.
inline constexpr int kPageShift = 1;
inline constexpr int kPageCtrl = 2;
inline constexpr int kPageAlt = 4;
inline constexpr int kPageMeta = 8;
inline constexpr int kPageAltGraph = 16;  // types characters on many layouts

struct PageKeyMeaning {
  enum class Kind {
    kNone,              // nothing: a modifier alone, a dead key, the browser's own
    kKey,               // a key text for the queue
    kToggleFullScreen,  // Alt-Enter, as in the window
  };
  Kind kind = Kind::kNone;
  machine::KeyText key;
};

// The meaning of a key-down: its `key` and `code` as UTF-8 and the modifier bits.
PageKeyMeaning MapPageKey(std::string_view key, std::string_view code, int modifiers);

}  // namespace glw::hosts::browser
