// Any byte stream from the terminal through the key decoder: every byte is
// fed, every decoded key must be a one-byte character or a zero byte with a
// scan code, and the decoder must neither crash nor stall.
//
// Built only when src/platform/terminal/key_decoder.h exists. The block
// marked ADAPTER below is the one place that knows the decoder's
// interface; adjust it there if the decoder's calls differ.
#include <cstddef>
#include <cstdint>

#include "platform/backend.h"
#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  // ---- ADAPTER: the decoder's interface ----
  glw::platform::KeyDecoder decoder;
  glw::platform::KeyText key;
  size_t keys = 0;
  for (size_t i = 0; i < size; ++i) {
    decoder.Feed(data[i]);
    while (decoder.Take(key)) {
      if (key.length < 1 || key.length > 2 || (key.length == 2 && key.bytes[0] != 0)) {
        __builtin_trap();
      }
      if (++keys > size + 1) __builtin_trap();  // more keys than bytes: a stall
    }
  }
  decoder.Flush();
  while (decoder.Take(key)) {
    if (++keys > size + 1) __builtin_trap();
  }
  // ---- end of ADAPTER ----
  return 0;
}
