// Text helpers: trimming, reading numbers the way a text-to-number
// conversion does, and writing numbers in the program's formats.
#pragma once

#include <string>
#include <string_view>

namespace glw {

// TrimText: the text without spaces or zero bytes at either end.
std::string TrimText(std::string_view text);

// The number at the start of a text: leading blanks skipped, an optional
// sign, digits with an optional decimal point and exponent; reading stops at
// the first character that cannot continue the number. No number gives 0.
double TextToNumber(std::string_view text);

// A number written with a blank before it (a minus sign when negative).
std::string SignedText(int value);

// A single-precision number written with at most seven significant digits,
// no trailing zeros, no point when whole, no zero before the point below 1,
// and a blank (or minus sign) before it: 1/6 gives " .1666667".
std::string SingleText(float value);

// The upper-case form of a text (a to z only).
std::string UpperCase(std::string_view text);

// A value (an argument, a path) as a message quotes it: whole when it is
// short, else its start and its end around "...", so that a message about
// a huge value stays one readable line. UTF-8 characters are kept whole.
std::string ShortForMessage(std::string_view value);

}  // namespace glw
