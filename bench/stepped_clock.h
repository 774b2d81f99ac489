// The clock source of the frame benchmarks: a counter that only moves when told, so that every
// attempt finds its frame due.
#pragma once

#include <cstdint>
#include <functional>

#include "base/clock.h"

namespace ruvo::bench {

class SteppedClock final : public ClockSource {
 public:
  std::int64_t nowMs = 0;
  std::int64_t ReadCounter() override { return nowMs; }
  std::int64_t CounterFrequency() override { return 1000; }
  TimerId AddTimer(std::uint32_t, std::function<void()>) override { return 1; }
  void RemoveTimer(TimerId) override {}
};

}  // namespace ruvo::bench
