// Any byte stream from the terminal through the key decoder, arriving in
// pieces of any size: every decoded key must be a one-byte character or a
// zero byte with a scan code, the decoder must never claim more bytes than
// it was given, and once the terminal has been quiet long enough every
// pending byte must be used up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "machine/host.h"

namespace {

using glw::hosts::terminal::DecodeKeys;
using glw::hosts::terminal::KeySequence;
using glw::machine::KeyText;

void Check(const std::vector<KeyText>& keys) {
  for (const KeyText& key : keys) {
    if (key.length < 1 || key.length > 2 || (key.length == 2 && key.bytes[0] != 0)) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return -1;
  // The first byte sets the size of the pieces the bytes arrive in.
  const size_t piece = 1 + data[0] % 8;
  static const std::vector<KeySequence> named = {{"\x1bOP", KeyText::Extended(59)},
                                                 {"\x1b[Z", KeyText::Extended(15)}};
  std::string pending;
  std::vector<KeyText> keys;
  for (size_t at = 1; at < size; at += piece) {
    pending.append(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
    size_t used = DecodeKeys(pending, 0, named, keys);
    if (used > pending.size()) __builtin_trap();
    pending.erase(0, used);
  }
  for (int round = 0; !pending.empty(); ++round) {
    size_t used = DecodeKeys(pending, glw::hosts::terminal::kLoneEscMicros + 1, named, keys);
    if (used == 0 || used > pending.size() || round > 4096) __builtin_trap();  // a stall
    pending.erase(0, used);
  }
  Check(keys);
  return 0;
}
