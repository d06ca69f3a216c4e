#include "hosts/headless/key_script.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "machine/cp437.h"

namespace glw::platform {
namespace {

struct NamedKeyEntry {
  const char* name;
  KeyText key;
};

const std::array<NamedKeyEntry, 28> kNamedKeys = {{
    {"Esc", KeyText::Char(27)},        {"Enter", KeyText::Char(13)},
    {"Tab", KeyText::Char(9)},         {"Backspace", KeyText::Char(8)},
    {"Space", KeyText::Char(' ')},     {"At", KeyText::Char('@')},
    {"F1", KeyText::Extended(59)},     {"F2", KeyText::Extended(60)},
    {"F3", KeyText::Extended(61)},     {"F4", KeyText::Extended(62)},
    {"F5", KeyText::Extended(63)},     {"F6", KeyText::Extended(64)},
    {"F7", KeyText::Extended(65)},     {"F8", KeyText::Extended(66)},
    {"F9", KeyText::Extended(67)},     {"F10", KeyText::Extended(68)},
    {"Up", KeyText::Extended(72)},     {"Down", KeyText::Extended(80)},
    {"Left", KeyText::Extended(75)},   {"Right", KeyText::Extended(77)},
    {"Home", KeyText::Extended(71)},   {"End", KeyText::Extended(79)},
    {"PgUp", KeyText::Extended(73)},   {"PgDn", KeyText::Extended(81)},
    {"Ins", KeyText::Extended(82)},    {"Del", KeyText::Extended(83)},
    {"PageUp", KeyText::Extended(73)}, {"PageDown", KeyText::Extended(81)},
}};

// PC keyboard scan codes of the letters A to Z.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                      36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                      31, 20, 22, 47, 17, 45, 21, 44};

// One UTF-8 character, decoded; nullopt unless the token is exactly one.
std::optional<char32_t> SingleCodePoint(std::string_view token) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(token[i]); };
  if (token.empty()) return std::nullopt;
  size_t length = byte(0) < 0x80         ? 1
                  : (byte(0) >> 5) == 6  ? 2
                  : (byte(0) >> 4) == 14 ? 3
                  : (byte(0) >> 3) == 30 ? 4
                                         : 0;
  if (length == 0 || token.size() != length) return std::nullopt;
  char32_t cp = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  return cp;
}

}  // namespace

std::optional<KeyText> NamedKey(std::string_view token) {
  if (auto cp = SingleCodePoint(token)) {
    if (*cp == ' ' || *cp == '@' || *cp < 0x21 || *cp == 0x7F) return std::nullopt;
    int code = UnicodeToCp437(*cp);
    if (code <= 0) return std::nullopt;
    return KeyText::Char(static_cast<uint8_t>(code));
  }
  for (const NamedKeyEntry& entry : kNamedKeys) {
    if (token.size() == std::string_view(entry.name).size() &&
        strncasecmp(token.data(), entry.name, token.size()) == 0) {
      return entry.key;
    }
  }
  if (token.size() == 5 && strncasecmp(token.data(), "Alt-", 4) == 0 &&
      std::isalpha(static_cast<unsigned char>(token[4]))) {
    int letter = std::toupper(static_cast<unsigned char>(token[4])) - 'A';
    return KeyText::Extended(kLetterScanCodes[static_cast<size_t>(letter)]);
  }
  return std::nullopt;
}

bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  int64_t due = 0;
  size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && std::isspace(static_cast<unsigned char>(script[i]))) ++i;
    size_t start = i;
    while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i]))) ++i;
    if (start == i) break;
    std::string token(script.substr(start, i - start));
    if (token[0] == '@') {
      std::string number = token.substr(1);
      char* end = nullptr;
      double seconds = number.empty() ? -1 : std::strtod(number.c_str(), &end);
      if (number.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
          seconds > 1e9 || !std::isdigit(static_cast<unsigned char>(number[0]))) {
        error = "bad time in --keys: " + token;
        return false;
      }
      due = std::llround(seconds * 1e6);
    } else if (token == "dump" || token == "end") {
      items.push_back(
          {token == "dump" ? ScriptItem::Kind::kDump : ScriptItem::Kind::kEnd, due, {}});
    } else if (auto key = NamedKey(token)) {
      items.push_back({ScriptItem::Kind::kKey, due, *key});
    } else {
      error = "unknown key in --keys: " + token;
      return false;
    }
  }
  return true;
}

}  // namespace glw::platform
