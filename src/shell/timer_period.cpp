#include "shell/timer_period.h"

#include <algorithm>
#include <mutex>

#include "platform/time.h"

namespace ruvo {
namespace {

constexpr std::int32_t kUnraisedPeriodMs = 10;

std::mutex periodMutex;
std::int32_t timerPeriod = kUnraisedPeriodMs;
std::int32_t timerPeriodUsers = 0;

constexpr auto kSystemMinimumMs = static_cast<std::int32_t>(platform::kMinTimerPeriodMs);

}  // namespace

void BeginTimerPeriod() {
  std::lock_guard hold(periodMutex);
  if (timerPeriodUsers++ == 0) timerPeriod = kSystemMinimumMs;
}

void EndTimerPeriod() {
  std::lock_guard hold(periodMutex);
  if (timerPeriodUsers == 0) return;
  if (--timerPeriodUsers == 0) timerPeriod = kUnraisedPeriodMs;
}

bool SetTimerResolution(std::int32_t ms) {
  std::lock_guard hold(periodMutex);
  if (timerPeriodUsers == 0) return false;
  timerPeriod = std::max(ms, kSystemMinimumMs);
  return true;
}

std::int32_t TimerPeriodMs() {
  std::lock_guard hold(periodMutex);
  return timerPeriod;
}

}  // namespace ruvo
