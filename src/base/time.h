// Monotonic time, precise sleeps and a timer queue (periodic callbacks on one timer thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ruvo {

// The performance counter: nanoseconds of CLOCK_MONOTONIC; its frequency is 1e9.
std::int64_t PerformanceCounter();
constexpr std::int64_t kPerformanceFrequency = 1'000'000'000;

void SleepMs(std::uint32_t ms);

// Periodic timers run on one thread of the queue. Removing a timer waits for a running callback,
// so after RemoveTimer returns the callback never runs again. A callback that removes its own timer
// does not wait for itself: its current run is its last.
class TimerQueue {
 public:
  using TimerId = std::uint64_t;
  TimerQueue();
  ~TimerQueue();  // removes every timer, waiting for a running callback
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // First run after `dueMs`, then every `periodMs` (at least 1). Returns 0 on failure.
  TimerId AddTimer(std::uint32_t dueMs, std::uint32_t periodMs, std::function<void()> callback);
  void RemoveTimer(TimerId id);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The multimedia timer period: the smallest period this system honours is 1 ms.
constexpr std::uint32_t kMinTimerPeriodMs = 1;

}  // namespace ruvo
