#include "base/wake_signal.h"

#include <chrono>

#include "base/time.h"

namespace ruvo {

void WakeSignal::Notify() {
  generation_.fetch_add(1);
  // Sequentially consistent: a sleeper that counted itself before this load is woken, and one
  // that counts itself later sees the new generation before it sleeps.
  if (sleepers_.load() == 0) return;
  { const std::lock_guard hold(mutex_); }
  changed_.notify_all();
}

bool WakeSignal::WaitUntil(std::uint64_t seen, std::int64_t deadline) {
  sleepers_.fetch_add(1);
  std::unique_lock hold(mutex_);
  const auto moved = [&] { return generation_.load() != seen; };
  bool notified = true;
  if (deadline == kNoDeadline) {
    changed_.wait(hold, moved);
  } else {
    // The performance counter is CLOCK_MONOTONIC in nanoseconds, as the steady clock is.
    const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadline)};
    notified = changed_.wait_until(hold, until, moved);
  }
  hold.unlock();
  sleepers_.fetch_sub(1);
  return notified;
}

std::int64_t DeadlineAfterMs(std::uint32_t ms) {
  return PerformanceCounter() + static_cast<std::int64_t>(ms) * (kPerformanceFrequency / 1000);
}

}  // namespace ruvo
