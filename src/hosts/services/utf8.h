// UTF-8, the one codec of the hosts: the key script's tokens, the window's
// text events and the terminal's input are decoded with it, the cell dump
// is encoded with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glw::hosts {

struct Utf8Char {
  enum class Kind {
    kChar,        // `length` bytes make `code_point`
    kIncomplete,  // the bytes are the start of a character cut off
    kInvalid,     // `length` bytes (at least one) belong to no character
  };
  Kind kind = Kind::kInvalid;
  size_t length = 1;
  char32_t code_point = 0;
};

// The character at the start of `bytes` (not empty). Overlong forms,
// surrogates and code points past U+10FFFF are invalid.
Utf8Char DecodeUtf8(std::string_view bytes);

// Appends a code point of the Basic Multilingual Plane.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace glw::hosts
