/*
 * Turns a --keys string into the timed items that the headless host plays back. The parser splits
 * at white space and carries a due time along: an "@" token sets it, and each key, dump or end
 * after that is stamped with it.
 */
#include "hosts/headless/key_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/text.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/utf8.h"
#include "machine/cp437.h"

namespace glw::hosts::headless {
namespace {

// One UTF-8 character, decoded; nullopt unless the token is exactly one.
std::optional<char32_t> SingleCodePoint(std::string_view token) {
  if (token.empty()) return std::nullopt;
  Utf8Char c = DecodeUtf8(token);
  // The length check makes "q" a character here, while "F1" fails it and goes on to the key names.
  if (c.kind != Utf8Char::Kind::kChar || c.length != token.size()) return std::nullopt;
  return c.code_point;
}

}  // namespace

std::optional<machine::KeyText> NamedKey(std::string_view token) {
  if (auto cp = SingleCodePoint(token)) {
    if (*cp == ' ' || *cp == '@' || *cp < 0x21 || *cp == 0x7F) return std::nullopt;
    int code = machine::UnicodeToCp437(*cp);
    if (code <= 0) return std::nullopt;
    return machine::KeyText::Char(static_cast<uint8_t>(code));
  }
  return KeyOfName(token);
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
      // strtod alone would also take a sign or "inf", hence the digit test: "@0.5" passes, "@.5"
      // does not. The upper bound keeps the microseconds far inside 64 bits.
      if (number.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
          seconds > 1e9 || !std::isdigit(static_cast<unsigned char>(number[0]))) {
        error = "bad time in --keys: " + ShortForMessage(token);
        return false;
      }
      // Times count from the program start, not from the time before: "@2 q @1.5 x" makes q due at
      // 2000000 and x at 1500000. The items stay in script order.
      due = std::llround(seconds * 1e6);
    } else if (token == "dump" || token == "end") {
      items.push_back(
          {token == "dump" ? ScriptItem::Kind::kDump : ScriptItem::Kind::kEnd, due, {}});
    } else if (auto key = NamedKey(token)) {
      items.push_back({ScriptItem::Kind::kKey, due, *key});
    } else {
      error = "unknown key in --keys: " + ShortForMessage(token);
      return false;
    }
  }
  return true;
}

}  // namespace glw::hosts::headless
