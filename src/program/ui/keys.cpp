#include "program/ui/keys.h"

#include "machine/host.h"

namespace glw {

int16_t PollKey() {
  // A closed window or a signal reads as Esc, so that every dialog and wait
  // returns and the program leaves through its normal path.
  if (QuitPending()) return key::kEsc;
  machine::KeyText text;
  if (!machine::TheHost().PollKeyText(text) || text.length == 0) return 0;
  if (text.length == 1) return text.bytes[0];
  return static_cast<int16_t>(-text.bytes[1]);
}

bool QuitPending() {
  return machine::TheHost().QuitSignalled();
}

void ReadKey(int16_t& key) {
  int16_t code = PollKey();
  if (code >= 'a' && code <= 'z') code = static_cast<int16_t>(code - 32);
  if (code == '_' || code == '-') code = key::kPgUp;
  if (code == '=' || code == '+') code = key::kPgDn;
  if (code == '/') code = key::kEsc;
  key = code;
}

std::string WaitForKey() {
  machine::KeyText text;
  while (!machine::TheHost().PollKeyText(text) || text.length == 0) {
    if (QuitPending()) return std::string(1, static_cast<char>(key::kEsc));
  }
  if (text.length == 1) {
    char c = static_cast<char>(text.bytes[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c & ~0x20);
    return std::string(1, c);
  }
  return std::string{'\0', static_cast<char>(text.bytes[1])};
}

}  // namespace glw
