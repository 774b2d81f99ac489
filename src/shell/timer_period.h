// The system timer period, raised for the whole run so that 1-ms sleeps and timers are honoured.
// Calls nest: the period is raised by the first Begin and ended by the matching last End.
#pragma once

#include <cstdint>
#include <mutex>

namespace ruvo {

class TimerPeriod {
 public:
  void Begin();
  void End();
  // Changes the raised period (never below what the system honours); false when none is raised.
  bool SetResolution(std::int32_t ms);
  // The period in force: the raised one, or 10 ms while none is raised.
  std::int32_t PeriodMs() const;

 private:
  static constexpr std::int32_t kUnraisedPeriodMs = 10;

  mutable std::mutex mutex_;  // guards the fields below
  std::int32_t period_ = kUnraisedPeriodMs;
  std::int32_t users_ = 0;
};

}  // namespace ruvo
