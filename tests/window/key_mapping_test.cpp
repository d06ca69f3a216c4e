#include "hosts/window/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glw::platform::window {
namespace {

using Kind = KeyDownMeaning::Kind;

std::string Describe(const KeyDownMeaning& m) {
  if (m.kind == Kind::kNone) return "none";
  if (m.kind == Kind::kToggleFullScreen) return "full screen";
  if (m.key.length == 1) return "char " + std::to_string(m.key.bytes[0]);
  return "extended " + std::to_string(m.key.bytes[1]);
}

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  uint16_t mod;
  std::string expected;
};

TEST(KeyMappingTest, KeyDownsGiveThePcKeyTexts) {
  const std::vector<KeyCase> cases = {
      {"Enter", SDLK_RETURN, KMOD_NONE, "char 13"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, "char 13"},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, "char 27"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "char 8"},
      {"Tab", SDLK_TAB, KMOD_NONE, "char 9"},
      {"Shift-Tab", SDLK_TAB, KMOD_LSHIFT, "extended 15"},
      {"F1", SDLK_F1, KMOD_NONE, "extended 59"},
      {"F3", SDLK_F3, KMOD_NONE, "extended 61"},
      {"F4", SDLK_F4, KMOD_NONE, "extended 62"},
      {"F8", SDLK_F8, KMOD_NONE, "extended 66"},
      {"F10", SDLK_F10, KMOD_NONE, "extended 68"},
      {"F11", SDLK_F11, KMOD_NONE, "extended 133"},
      {"F12", SDLK_F12, KMOD_NONE, "extended 134"},
      {"Home", SDLK_HOME, KMOD_NONE, "extended 71"},
      {"Up", SDLK_UP, KMOD_NONE, "extended 72"},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, "extended 73"},
      {"Left", SDLK_LEFT, KMOD_NONE, "extended 75"},
      {"Right", SDLK_RIGHT, KMOD_NONE, "extended 77"},
      {"End", SDLK_END, KMOD_NONE, "extended 79"},
      {"Down", SDLK_DOWN, KMOD_NONE, "extended 80"},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, "extended 81"},
      {"Ins", SDLK_INSERT, KMOD_NONE, "extended 82"},
      {"Del", SDLK_DELETE, KMOD_NONE, "extended 83"},
      {"Ctrl-A", SDLK_a, KMOD_LCTRL, "char 1"},
      {"Ctrl-C", SDLK_c, KMOD_RCTRL, "char 3"},
      {"Ctrl-Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "char 26"},
      {"Alt-T", SDLK_t, KMOD_LALT, "extended 20"},
      {"Alt-Q", SDLK_q, KMOD_LALT, "extended 16"},
      {"Alt-A", SDLK_a, KMOD_RALT, "extended 30"},
      {"Alt-M", SDLK_m, KMOD_LALT | KMOD_NUM, "extended 50"},
      {"Alt-1", SDLK_1, KMOD_LALT, "extended 120"},
      {"Alt-0", SDLK_0, KMOD_LALT, "extended 129"},
      {"Alt-Enter", SDLK_RETURN, KMOD_LALT, "full screen"},
      {"Alt-keypad Enter", SDLK_KP_ENTER, KMOD_RALT, "full screen"},
      {"a types text", SDLK_a, KMOD_NONE, "none"},
      {"Shift-a types text", SDLK_a, KMOD_LSHIFT, "none"},
      {"space types text", SDLK_SPACE, KMOD_NONE, "none"},
      {"AltGr-q types text", SDLK_q, KMOD_RALT | KMOD_MODE, "none"},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, "none"},
      {"keypad 8, Num Lock on", SDLK_KP_8, KMOD_NUM, "char 56"},
      {"keypad 0, Num Lock on", SDLK_KP_0, KMOD_NUM, "char 48"},
      {"keypad point, Num Lock on", SDLK_KP_PERIOD, KMOD_NUM, "char 46"},
      {"keypad 7, Num Lock off", SDLK_KP_7, KMOD_NONE, "extended 71"},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, "extended 72"},
      {"keypad 9, Num Lock off", SDLK_KP_9, KMOD_NONE, "extended 73"},
      {"keypad 4, Num Lock off", SDLK_KP_4, KMOD_NONE, "extended 75"},
      {"keypad 6, Num Lock off", SDLK_KP_6, KMOD_NONE, "extended 77"},
      {"keypad 1, Num Lock off", SDLK_KP_1, KMOD_NONE, "extended 79"},
      {"keypad 2, Num Lock off", SDLK_KP_2, KMOD_NONE, "extended 80"},
      {"keypad 3, Num Lock off", SDLK_KP_3, KMOD_NONE, "extended 81"},
      {"keypad 0, Num Lock off", SDLK_KP_0, KMOD_NONE, "extended 82"},
      {"keypad point, Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, "extended 83"},
      {"keypad 5, Num Lock off", SDLK_KP_5, KMOD_NONE, "none"},
      {"keypad 2, Num Lock on with Shift", SDLK_KP_2, KMOD_NUM | KMOD_LSHIFT, "extended 80"},
      {"keypad 2, Num Lock off with Shift", SDLK_KP_2, KMOD_LSHIFT, "char 50"},
      {"keypad plus", SDLK_KP_PLUS, KMOD_NONE, "char 43"},
      {"keypad minus", SDLK_KP_MINUS, KMOD_NUM, "char 45"},
      {"keypad times", SDLK_KP_MULTIPLY, KMOD_NONE, "char 42"},
      {"keypad slash", SDLK_KP_DIVIDE, KMOD_NONE, "char 47"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(MapKeyDown(c.sym, c.mod)), c.expected) << c.name;
  }
}

// Only a key-down that types a character may be echoed by a text event; the
// others must not swallow the next text, which may be a key of its own.
TEST(KeyMappingTest, OnlyCharacterKeysAreEchoedAsText) {
  for (SDL_Keycode sym : {SDLK_a, SDLK_t, SDLK_z, SDLK_0, SDLK_9, SDLK_SPACE, SDLK_MINUS, SDLK_KP_7,
                          SDLK_KP_0, SDLK_KP_PERIOD, SDLK_KP_PLUS, SDLK_KP_DIVIDE}) {
    EXPECT_TRUE(KeyDownMayTypeText(sym)) << sym;
  }
  for (SDL_Keycode sym :
       {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_TAB,    SDLK_F1,   SDLK_F10,
        SDLK_F12,    SDLK_UP,       SDLK_DOWN,   SDLK_LEFT,      SDLK_RIGHT,  SDLK_HOME, SDLK_END,
        SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_INSERT, SDLK_DELETE,    SDLK_LSHIFT, SDLK_RALT}) {
    EXPECT_FALSE(KeyDownMayTypeText(sym)) << sym;
  }
}

std::vector<int> TextCodes(const std::string& utf8) {
  std::vector<int> codes;
  std::string_view rest(utf8);
  KeyText key;
  while (NextTextKey(rest, key)) {
    EXPECT_EQ(key.length, 1);
    codes.push_back(key.bytes[0]);
  }
  return codes;
}

TEST(KeyMappingTest, TextBecomesCodePage437Characters) {
  EXPECT_EQ(TextCodes("a"), (std::vector<int>{97}));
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
}  // namespace glw::platform::window
