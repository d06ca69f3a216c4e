// The decoder walks the bytes one key at a time. Esc starts a CSI sequence
// (Esc [ parameters final), an SS3 sequence (Esc O final), a Linux console
// function key (Esc [ [ letter), Alt with a letter (Esc letter) or is the
// Esc key itself; the terminal's own named sequences are tried before any
// of these. Bytes from 128 up are UTF-8 and become the code page 437 code
// of their character when the code page has one.
#include "hosts/terminal/key_decoder.h"

#include <string_view>

#include "hosts/services/utf8.h"
#include "machine/cp437.h"

namespace glw::hosts::terminal {
namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this without its final byte is noise.
constexpr size_t kMaxSequence = 32;

enum class Found {
  kNothing = 0,     // the bytes do not start a sequence of this kind
  kIncomplete = 1,  // they may, once more bytes arrive
  kComplete = 2,    // a whole sequence; `key_found` says whether it is a key
};

struct Match {
  Found found = Found::kNothing;
  size_t length = 0;
  bool key_found = false;
  machine::KeyText key;
};

Match Complete(size_t length) {
  Match m;
  m.found = Found::kComplete;
  m.length = length;
  return m;
}

Match CompleteKey(size_t length, machine::KeyText key) {
  Match m = Complete(length);
  m.key_found = true;
  m.key = key;
  return m;
}

Match Incomplete() {
  Match m;
  m.found = Found::kIncomplete;
  return m;
}

bool IsParameter(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediate(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The first number of a parameter text ("5;3" gives 5); -1 when there is none.
int FirstParameter(std::string_view params) {
  int value = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 1000) return 1000;
  }
  return value;
}

bool ArrowOrHome(char final, uint8_t& scan_code) {
  switch (final) {
    case 'A':
      scan_code = scan::kUp;
      return true;
    case 'B':
      scan_code = scan::kDown;
      return true;
    case 'C':
      scan_code = scan::kRight;
      return true;
    case 'D':
      scan_code = scan::kLeft;
      return true;
    case 'H':
      scan_code = scan::kHome;
      return true;
    case 'F':
      scan_code = scan::kEnd;
      return true;
    default:
      return false;
  }
}

// The VT220 editing and function keys: Esc [ number ~ (rxvt ends the
// shifted and control forms with $, ^ or @ instead).
bool Vt220Key(int number, uint8_t& scan_code) {
  switch (number) {
    case 1:
    case 7:
      scan_code = scan::kHome;
      return true;
    case 2:
      scan_code = scan::kIns;
      return true;
    case 3:
      scan_code = scan::kDel;
      return true;
    case 4:
    case 8:
      scan_code = scan::kEnd;
      return true;
    case 5:
      scan_code = scan::kPgUp;
      return true;
    case 6:
      scan_code = scan::kPgDn;
      return true;
    case 23:
      scan_code = scan::kF11;
      return true;
    case 24:
      scan_code = scan::kF12;
      return true;
    default:
      break;
  }
  if (number >= 11 && number <= 15) {
    scan_code = static_cast<uint8_t>(scan::kF1 + number - 11);
    return true;
  }
  if (number >= 17 && number <= 21) {
    scan_code = static_cast<uint8_t>(scan::kF1 + 5 + number - 17);
    return true;
  }
  return false;
}

Match CsiKey(size_t length, std::string_view params, char final) {
  if (!params.empty() &&
      (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?')) {
    return Complete(length);  // private reports (mouse, device replies): not keys
  }
  int first = FirstParameter(params);
  uint8_t scan_code = 0;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (Vt220Key(first, scan_code))
      return CompleteKey(length, machine::KeyText::Extended(scan_code));
    return Complete(length);
  }
  if (first <= 1 && ArrowOrHome(final, scan_code)) {
    return CompleteKey(length, machine::KeyText::Extended(scan_code));
  }
  if (final >= 'a' && final <= 'd' && params.empty()) {  // rxvt: shifted arrows
    ArrowOrHome(static_cast<char>(final - 'a' + 'A'), scan_code);
    return CompleteKey(length, machine::KeyText::Extended(scan_code));
  }
  if (final >= 'P' && final <= 'S' && first <= 1) {  // xterm: F1 to F4 with modifiers
    return CompleteKey(length,
                       machine::KeyText::Extended(static_cast<uint8_t>(scan::kF1 + final - 'P')));
  }
  if (final == 'Z') return CompleteKey(length, machine::KeyText::Extended(scan::kShiftTab));
  return Complete(length);
}

Match Ss3Key(size_t length, char final) {
  uint8_t scan_code = 0;
  if (ArrowOrHome(final, scan_code))
    return CompleteKey(length, machine::KeyText::Extended(scan_code));
  if (final >= 'a' && final <= 'd') {  // rxvt: control with the arrows
    ArrowOrHome(static_cast<char>(final - 'a' + 'A'), scan_code);
    return CompleteKey(length, machine::KeyText::Extended(scan_code));
  }
  if (final >= 'P' && final <= 'S') {
    return CompleteKey(length,
                       machine::KeyText::Extended(static_cast<uint8_t>(scan::kF1 + final - 'P')));
  }
  if (final == 'M') return CompleteKey(length, machine::KeyText::Char('\r'));  // keypad Enter
  // The application keypad: Esc O j to Esc O y are * + , - . / 0 to 9.
  constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') {
    return CompleteKey(length, machine::KeyText::Char(static_cast<uint8_t>(kKeypad[final - 'j'])));
  }
  if (final == 'X') return CompleteKey(length, machine::KeyText::Char('='));
  return Complete(length);
}

// A sequence of the common terminals at the start of `bytes` (an Esc).
Match KnownSequence(std::string_view bytes) {
  if (bytes.size() < 2) return Incomplete();
  char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') return Match{};
  size_t at = 2;
  if (introducer == '[' && bytes.size() > 2 && bytes[2] == '[') {  // Linux console F1 to F5
    if (bytes.size() < 4) return Incomplete();
    char final = bytes[3];
    if (final >= 'A' && final <= 'E') {
      return CompleteKey(4,
                         machine::KeyText::Extended(static_cast<uint8_t>(scan::kF1 + final - 'A')));
    }
    return Complete(IsFinal(final) ? 4 : 3);
  }
  while (at < bytes.size() && at < kMaxSequence && IsParameter(bytes[at])) ++at;
  size_t params_end = at;
  while (at < bytes.size() && at < kMaxSequence && IsIntermediate(bytes[at]) && bytes[at] != '$') {
    ++at;
  }
  if (at >= kMaxSequence) return Complete(at);
  if (at == bytes.size()) return Incomplete();
  char final = bytes[at];
  if (!IsFinal(final) && final != '$') return Complete(at);  // broken off: drop what came
  std::string_view params = bytes.substr(2, params_end - 2);
  if (introducer == '[') return CsiKey(at + 1, params, final);
  return Ss3Key(at + 1, final);
}

// The longest of the terminal's named sequences at the start of `bytes`.
Match NamedSequence(std::string_view bytes, const std::vector<KeySequence>& named) {
  Match best;
  for (const KeySequence& sequence : named) {
    std::string_view s = sequence.bytes;
    if (s.empty()) continue;
    if (bytes.size() >= s.size()) {
      if (bytes.substr(0, s.size()) == s && s.size() > best.length) {
        best = CompleteKey(s.size(), sequence.key);
      }
    } else if (s.substr(0, bytes.size()) == bytes && best.found == Found::kNothing) {
      best = Incomplete();
    }
  }
  return best;
}

// One UTF-8 character at the start of `bytes` (a byte from 128 up).
Match Utf8Character(std::string_view bytes) {
  Utf8Char c = DecodeUtf8(bytes);
  if (c.kind == Utf8Char::Kind::kIncomplete) return Incomplete();
  if (c.kind == Utf8Char::Kind::kInvalid) return Complete(c.length);  // dropped
  int code = machine::UnicodeToCp437(c.code_point);
  if (code <= 0) return Complete(c.length);
  return CompleteKey(c.length, machine::KeyText::Char(static_cast<uint8_t>(code)));
}

machine::KeyText ControlOrPrintable(uint8_t byte) {
  if (byte == 127 || byte == 8) return machine::KeyText::Char(8);   // Backspace either way
  if (byte == 0) return machine::KeyText::Extended(scan::kCtrlAt);  // Ctrl-@, as the PC gives it
  return machine::KeyText::Char(byte);
}

}  // namespace

size_t DecodeKeys(std::string_view bytes, int64_t quiet_micros,
                  const std::vector<KeySequence>& named, std::vector<machine::KeyText>& keys) {
  const bool timed_out = quiet_micros >= kLoneEscMicros;
  size_t at = 0;
  while (at < bytes.size()) {
    std::string_view rest = bytes.substr(at);
    uint8_t byte = static_cast<uint8_t>(rest[0]);
    if (byte >= 0x80) {
      Match m = Utf8Character(rest);
      if (m.found == Found::kIncomplete) {
        if (!timed_out) break;
        m = Complete(rest.size());  // the character never finished: drop it
      }
      if (m.key_found) keys.push_back(m.key);
      at += m.length;
      continue;
    }
    if (byte != kEsc) {
      keys.push_back(ControlOrPrintable(byte));
      ++at;
      continue;
    }
    Match m = NamedSequence(rest, named);
    if (m.found != Found::kComplete) {
      Match known = KnownSequence(rest);
      if (known.found == Found::kComplete || m.found == Found::kNothing) m = known;
    }
    if (m.found == Found::kIncomplete && !timed_out) break;
    if (m.found == Found::kComplete) {
      if (m.key_found) keys.push_back(m.key);
      at += m.length;
      continue;
    }
    // No sequence: Alt with a letter, or the Esc key itself.
    uint8_t letter_scan = rest.size() > 1 ? LetterScanCode(rest[1]) : 0;
    if (letter_scan != 0) {
      keys.push_back(machine::KeyText::Extended(letter_scan));
      at += 2;
    } else {
      keys.push_back(machine::KeyText::Char(27));
      at += 1;
    }
  }
  return at;
}

}  // namespace glw::hosts::terminal
