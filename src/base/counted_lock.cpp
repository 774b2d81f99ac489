/*
 * Makes a plain mutex recursive by pairing it with an owner id and a depth, so nested enters lock
 * it once.
 */
#include "base/counted_lock.h"

namespace ruvo {

bool CountedLock::HeldByThisThread() const {
  return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void EnterCountedLock(CountedLock& lock) {
  if (!lock.HeldByThisThread()) {
    lock.section_.lock();
    lock.owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  ++lock.depth_;
}

void LeaveCountedLock(CountedLock& lock) {
  if (!lock.HeldByThisThread()) return;
  if (--lock.depth_ == 0) {
    // Cleared before the unlock, or it could overwrite the id the next owner stores.
    lock.owner_.store(std::thread::id{}, std::memory_order_relaxed);
    lock.section_.unlock();
  }
}

}  // namespace ruvo
