/*
 * Translates between characters, key names and PC scan codes. Letters and digits are worked out
 * from their place in kKeyRows, in both directions, while other named keys come from the table
 * kNamedKeys. The tables are constant and nothing is stored, so calls may come in any order.
 */
#include "hosts/services/pc_keyboard.h"

#include <strings.h>

namespace glw::hosts {
namespace {

// The rows of the main keyboard, each numbered on from its first key.
struct KeyRow {
  std::string_view keys;
  uint8_t first_scan_code;
};
// E is at index 2 of the row that starts at 16, so its scan code is 18.
constexpr KeyRow kKeyRows[] = {
    {"1234567890", 2}, {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};

// The rows hold capitals only, so a letter must be made upper case first; 0 means that no row has
// the key.
uint8_t RowScanCode(char key) {
  for (const KeyRow& row : kKeyRows) {
    size_t at = row.keys.find(key);
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.first_scan_code + at);
  }
  return 0;
}

struct NamedKey {
  std::string_view name;
  machine::KeyText key;
};

// PageUp and PageDown are second spellings of PgUp and PgDn.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", machine::KeyText::Char(27)},
    {"Enter", machine::KeyText::Char(13)},
    {"Tab", machine::KeyText::Char(9)},
    {"Backspace", machine::KeyText::Char(8)},
    {"Space", machine::KeyText::Char(' ')},
    {"At", machine::KeyText::Char('@')},
    {"F1", machine::KeyText::Extended(scan::kF1)},
    {"F2", machine::KeyText::Extended(scan::kF1 + 1)},
    {"F3", machine::KeyText::Extended(scan::kF1 + 2)},
    {"F4", machine::KeyText::Extended(scan::kF1 + 3)},
    {"F5", machine::KeyText::Extended(scan::kF1 + 4)},
    {"F6", machine::KeyText::Extended(scan::kF1 + 5)},
    {"F7", machine::KeyText::Extended(scan::kF1 + 6)},
    {"F8", machine::KeyText::Extended(scan::kF1 + 7)},
    {"F9", machine::KeyText::Extended(scan::kF1 + 8)},
    {"F10", machine::KeyText::Extended(scan::kF10)},
    {"Up", machine::KeyText::Extended(scan::kUp)},
    {"Down", machine::KeyText::Extended(scan::kDown)},
    {"Left", machine::KeyText::Extended(scan::kLeft)},
    {"Right", machine::KeyText::Extended(scan::kRight)},
    {"Home", machine::KeyText::Extended(scan::kHome)},
    {"End", machine::KeyText::Extended(scan::kEnd)},
    {"PgUp", machine::KeyText::Extended(scan::kPgUp)},
    {"PgDn", machine::KeyText::Extended(scan::kPgDn)},
    {"Ins", machine::KeyText::Extended(scan::kIns)},
    {"Del", machine::KeyText::Extended(scan::kDel)},
    {"PageUp", machine::KeyText::Extended(scan::kPgUp)},
    {"PageDown", machine::KeyText::Extended(scan::kPgDn)},
};

bool SameName(std::string_view a, std::string_view b) {
  // The lengths are compared first because a string_view need not end in a zero byte.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

uint8_t LetterScanCode(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? RowScanCode(letter) : 0;
}

uint8_t DigitScanCode(char digit) {
  return digit >= '0' && digit <= '9' ? RowScanCode(digit) : 0;
}

uint8_t AltDigitScanCode(char digit) {
  if (digit < '0' || digit > '9') return 0;
  // With Alt the digits have codes of their own, not those of their row: '3' gives kAlt1 + 2. The
  // 0 is handled apart, as it comes before '1' in character order.
  return digit == '0' ? scan::kAlt0 : static_cast<uint8_t>(scan::kAlt1 + (digit - '1'));
}

// The reverse of RowScanCode: 18 lies 2 past the row starting at 16 and gives 'E'. A code between
// rows, such as 28, gives 0.
char KeyOfScanCode(int scan_code) {
  for (const KeyRow& row : kKeyRows) {
    int at = scan_code - row.first_scan_code;
    if (at >= 0 && at < static_cast<int>(row.keys.size())) return row.keys[at];
  }
  return 0;
}

std::optional<machine::KeyText> KeyOfName(std::string_view name) {
  for (const NamedKey& entry : kNamedKeys) {
    if (SameName(name, entry.name)) return entry.key;
  }
  // Exactly one character may follow "Alt-", in either case. It must be a letter: "Alt-1" gets
  // scan code 0 and so no key.
  if (name.size() == 5 && SameName(name.substr(0, 4), "Alt-")) {
    if (uint8_t scan_code = LetterScanCode(name[4])) return machine::KeyText::Extended(scan_code);
  }
  return std::nullopt;
}

}  // namespace glw::hosts
