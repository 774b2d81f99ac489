// What a sleeping thread waits on: a generation that every notification raises. A waiter reads the
// generation, looks at what it waits for, and sleeps only while the generation is still the one it
// read, so a notification that comes between the look and the sleep is never lost. Notifying costs
// two atomic operations while nobody sleeps on the signal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ruvo {

// A deadline no waiter reaches.
constexpr std::int64_t kNoDeadline = INT64_MAX;

class WakeSignal {
 public:
  WakeSignal() = default;
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  std::uint64_t Generation() const { return generation_.load(); }
  // Wakes every waiter; a waiter that has not gone to sleep yet does not sleep.
  void Notify();
  // Sleeps until the generation differs from `seen` or the performance counter reaches
  // `deadline` (kNoDeadline: no deadline). True when the generation moved on.
  bool WaitUntil(std::uint64_t seen, std::int64_t deadline);

 private:
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::int32_t> sleepers_{0};
  std::mutex mutex_;  // orders a sleeper's last look against a notification
  std::condition_variable changed_;
};

// The performance-counter value `ms` milliseconds from now.
std::int64_t DeadlineAfterMs(std::uint32_t ms);

}  // namespace ruvo
