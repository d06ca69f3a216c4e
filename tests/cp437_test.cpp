/*
 * Checks the conversions between code page 437 bytes and Unicode against glyph tables typed as
 * UTF-8 text. CodePoints splits each table into code points, so that a glyph's position gives its
 * code: the symbols count from 1, the upper half from 128 with sixteen codes a line. The last test
 * sends codes through both conversions in turn, which works only where no two of them share a
 * character.
 */
#include "machine/cp437.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace glw::machine {
namespace {

// Expects well-formed UTF-8: the lead byte alone sets the length. For ☺ (E2 98 BA) the length is
// 3, the lead keeps its low four bits, 2, and two rounds of six bits give 0x263A.
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// The code page as a PC screen shows it, sixteen codes a line.
constexpr std::string_view kSymbols = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";  // 1 to 31
// The last line ends in a blank that stands for code 255; without it the count of sixteen glyphs
// would fail.
constexpr std::string_view kUpperHalf[8] = {
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ",
};

TEST(Cp437Test, SymbolsBelowSpace) {
  std::vector<char32_t> symbols = CodePoints(kSymbols);
  ASSERT_EQ(symbols.size(), 31u);
  for (int code = 1; code < 32; ++code) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(code)), symbols[code - 1]) << "code " << code;
  }
  EXPECT_EQ(Cp437ToUnicode(127), U'⌂');
}

TEST(Cp437Test, UpperHalfIsTheStandardMapping) {
  for (int line = 0; line < 8; ++line) {
    std::vector<char32_t> glyphs = CodePoints(kUpperHalf[line]);
    ASSERT_EQ(glyphs.size(), 16u) << "line " << line;
    for (int i = 0; i < 16; ++i) {
      int code = 128 + line * 16 + i;
      if (code == 255) continue;  // shown as a blank, below
      EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(code)), glyphs[i]) << "code " << code;
    }
  }
}

TEST(Cp437Test, BlanksAndAscii) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(255), U' ');
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<char32_t>(code));
  }
}

// Codes 0 and 255 stay out of the loop because both convert to a space, which belongs to code 32.
// Code 255 is reached from the no-break space instead.
TEST(Cp437Test, EveryCodeComesBackFromItsCharacter) {
  for (int code = 1; code < 255; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(0x00A0), 255);
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign is not in the code page
}

}  // namespace
}  // namespace glw::machine
