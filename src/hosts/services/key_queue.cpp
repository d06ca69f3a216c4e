/*
 * Keeps the keys in a ring: Push writes count_ places after head_, Pop reads at head_, both
 * wrapping at kKeyQueueLimit.
 */
#include "hosts/services/key_queue.h"

namespace glw::hosts {

bool KeyQueue::Push(machine::KeyText key) {
  if (Full()) return false;
  keys_[(head_ + count_) % kKeyQueueLimit] = key;
  ++count_;
  return true;
}

bool KeyQueue::Pop(machine::KeyText& key) {
  if (Empty()) return false;
  key = keys_[head_];
  head_ = (head_ + 1) % kKeyQueueLimit;
  --count_;
  return true;
}

}  // namespace glw::hosts
