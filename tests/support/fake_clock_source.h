// A clock source for tests: a counter that moves only when the test says so (1000 counts a second),
// and timers the test fires.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

#include "base/clock.h"

namespace ruvo::testing {

class FakeClockSource final : public ClockSource {
 public:
  // Atomic: the test moves it while workers of the engine read their clocks.
  std::atomic<std::int64_t> nowMs{0};
  bool failTimers = false;

  std::int64_t ReadCounter() override { return nowMs; }
  std::int64_t CounterFrequency() override { return 1000; }
  TimerId AddTimer(std::uint32_t, std::function<void()> callback) override {
    if (failTimers) return 0;
    timers_[++lastId_] = std::move(callback);
    return lastId_;
  }
  void RemoveTimer(TimerId id) override { timers_.erase(id); }
  void FireTimers() {
    for (auto& [id, callback] : timers_) callback();
  }
  std::size_t TimerCount() const { return timers_.size(); }

 private:
  std::map<TimerId, std::function<void()>> timers_;
  TimerId lastId_ = 0;
};

}  // namespace ruvo::testing
