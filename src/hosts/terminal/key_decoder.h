// Turns the bytes a terminal sends for its keys into the key texts of the
// PC keyboard queue. A pure function of the bytes and of how long the
// terminal has been quiet since the last of them, so that it can be tested
// and fuzzed without a terminal.
//
// Esc starts both the lone Esc key and the sequences of the function and
// cursor keys (and Alt with a letter). Bytes that may still grow into a
// sequence are left pending until the terminal has been quiet for
// kLoneEscMicros; after that the Esc counts as the key itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/services/pc_keyboard.h"
#include "machine/host.h"

namespace glw::hosts::terminal {

// How long an Esc waits for the rest of a sequence: long enough for a
// sequence split over a slow link, short enough not to be felt.
inline constexpr int64_t kLoneEscMicros = 100'000;

// A key sequence the terminal's own description names (from terminfo).
struct KeySequence {
  std::string bytes;
  machine::KeyText key;
};

// Decodes the keys at the start of `bytes`. `quiet_micros` is the time since
// the last byte arrived. Appends the keys found to `keys` and returns how
// many bytes were used; the rest are the start of a key still arriving.
// Sequences in `named` are tried first; the common xterm, VT220, rxvt and
// Linux console sequences are known without them. Unknown sequences are
// dropped whole.
size_t DecodeKeys(std::string_view bytes, int64_t quiet_micros,
                  const std::vector<KeySequence>& named, std::vector<machine::KeyText>& keys);

}  // namespace glw::hosts::terminal
