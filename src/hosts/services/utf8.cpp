/*
 * Decoding takes the length and the lowest permitted value from the lead byte, then shifts in six
 * bits per following byte; encoding splits a code point the same way, into at most three bytes.
 */
#include "hosts/services/utf8.h"

namespace glw::hosts {

Utf8Char DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return Utf8Char{Utf8Char::Kind::kChar, 1, lead};
  size_t length = 0;
  char32_t code_point = 0;
  char32_t lowest = 0;
  // C0 and C1 could only begin overlong forms, so they are no lead bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    lowest = 0x10000;
  } else {
    return Utf8Char{};  // not a lead byte
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return Utf8Char{Utf8Char::Kind::kIncomplete, i, 0};
    const auto next = static_cast<unsigned char>(bytes[i]);
    // The length excludes the offending byte, which may start the next character: E2 41 gives 1,
    // leaving 41 to decode.
    if ((next & 0xC0) != 0x80) return Utf8Char{Utf8Char::Kind::kInvalid, i, 0};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // E0 80 80 is well formed but yields 0, below 0x800.
  if (code_point < lowest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return Utf8Char{Utf8Char::Kind::kInvalid, length, 0};
  }
  return Utf8Char{Utf8Char::Kind::kChar, length, code_point};
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    // U+20AC becomes E2 82 AC; from U+10000 up the shifted bits would spill into the lead byte's
    // marker.
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace glw::hosts
