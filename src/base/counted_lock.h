// The lock that guards state shared between threads: recursive for the thread that holds it, with a
// depth count, so that a leave without a matching enter does nothing. Code relies on this: some
// paths leave a lock on every exit without tracking whether they entered it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ruvo {

class CountedLock {
 public:
  CountedLock() = default;
  CountedLock(const CountedLock&) = delete;
  CountedLock& operator=(const CountedLock&) = delete;

  // Blocks until the lock is free or held by the calling thread; each enter raises the depth.
  friend void EnterCountedLock(CountedLock& lock);
  // Lowers the depth by one and frees the lock at depth 0. Nothing happens when the calling thread
  // does not hold the lock (nobody holds it, or another thread does).
  friend void LeaveCountedLock(CountedLock& lock);
  bool HeldByThisThread() const;

 private:
  std::mutex section_;
  std::atomic<std::thread::id> owner_{};
  std::uint32_t depth_ = 0;  // changed only by the owner
};

void EnterCountedLock(CountedLock& lock);
void LeaveCountedLock(CountedLock& lock);

// Holds a counted lock for a scope.
class CountedLockHold {
 public:
  explicit CountedLockHold(CountedLock& lock) : lock_(lock) { EnterCountedLock(lock_); }
  ~CountedLockHold() { LeaveCountedLock(lock_); }
  CountedLockHold(const CountedLockHold&) = delete;
  CountedLockHold& operator=(const CountedLockHold&) = delete;

 private:
  CountedLock& lock_;
};

}  // namespace ruvo
