/*
 * Counts nested users under a mutex: the first Begin sets the minimum period, the last End brings
 * back the unraised one, and SetResolution works only in between.
 */
#include "shell/timer_period.h"

#include <algorithm>
#include <mutex>

#include "base/time.h"

namespace ruvo {
namespace {

constexpr auto kSystemMinimumMs = static_cast<std::int32_t>(kMinTimerPeriodMs);

}  // namespace

void TimerPeriod::Begin() {
  std::lock_guard hold(mutex_);
  if (users_++ == 0) period_ = kSystemMinimumMs;
}

void TimerPeriod::End() {
  std::lock_guard hold(mutex_);
  // An End without an open Begin is ignored, so the count cannot go below zero.
  if (users_ == 0) return;
  if (--users_ == 0) period_ = kUnraisedPeriodMs;
}

bool TimerPeriod::SetResolution(std::int32_t ms) {
  std::lock_guard hold(mutex_);
  if (users_ == 0) return false;
  period_ = std::max(ms, kSystemMinimumMs);
  return true;
}

std::int32_t TimerPeriod::PeriodMs() const {
  std::lock_guard hold(mutex_);
  return period_;
}

}  // namespace ruvo
