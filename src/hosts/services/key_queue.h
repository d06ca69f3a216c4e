// The keyboard queue every host fills from its own events: bounded like the
// PC's type-ahead buffer, and like it a full queue drops the new key.
#pragma once

#include <array>
#include <cstddef>

#include "machine/host.h"

namespace glw::hosts {

inline constexpr size_t kKeyQueueLimit = 32;

class KeyQueue {
 public:
  // False, and the key is dropped, when the queue is full.
  bool Push(machine::KeyText key);
  // Takes the oldest key; false when there is none.
  bool Pop(machine::KeyText& key);
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kKeyQueueLimit; }
  size_t Size() const { return count_; }
  void Clear() { count_ = 0; }

 private:
  std::array<machine::KeyText, kKeyQueueLimit> keys_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace glw::hosts
