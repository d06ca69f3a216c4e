/*
 * Converts between text and numbers and shortens text for messages, working on bytes and keeping
 * no state between calls. The number reader copies only the characters it accepts into a string of
 * its own before converting them, and the writers format first and then adjust the digits and the
 * sign.
 */
#include "common/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace glw {

std::string TrimText(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

double TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  // From here on number holds only what strtod should see, so forms that strtod alone would take,
  // such as hexadecimal or "inf", do not get through.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  // A sign or a point alone, as in "-.", is not a number.
  if (!digits) return 0.0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    // A D exponent is rewritten with e, which strtod knows: "1.5D3" becomes "1.5e3" and gives
    // 1500.
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t exponent_digits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exponent += text[j++];
      ++exponent_digits;
    }
    // An exponent without digits is dropped whole, so "2E+" gives 2.
    if (exponent_digits > 0) number += exponent;
  }
  double value = std::strtod(number.c_str(), nullptr);
  // A value too large for a double, such as "1E999", comes back infinite and counts as 0.
  return std::isfinite(value) ? value : 0.0;
}

std::string SignedText(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -static_cast<long>(value) : value);
}

std::string SingleText(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(std::fabs(value)));
  std::string digits = buffer;
  if (digits.find('E') == std::string::npos && digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  // "0.5" becomes ".5", while a plain "0" has no point and stays.
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  return (value < 0 ? "-" : " ") + digits;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

namespace {

// More than 80 + 60, so the two quoted parts cannot overlap: at 161 bytes the end part starts at
// byte 101.
constexpr size_t kLongestQuoted = 160;
constexpr size_t kQuotedStart = 80, kQuotedEnd = 60;

bool ContinuesCharacter(char c) {
  // UTF-8 continuation bytes have the top bits 10. The cuts move outward past them, which can only
  // shorten the quoted parts.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string ShortForMessage(std::string_view value) {
  if (value.size() <= kLongestQuoted) return std::string(value);
  size_t start = kQuotedStart, end = value.size() - kQuotedEnd;
  while (start > 0 && ContinuesCharacter(value[start])) --start;
  while (end < value.size() && ContinuesCharacter(value[end])) ++end;
  return std::string(value.substr(0, start)) + "..." + std::string(value.substr(end)) + " (" +
         std::to_string(value.size()) + " bytes)";
}

}  // namespace glw
