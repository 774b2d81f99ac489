/*
 * Reads and sleeps on the monotonic clock, which does not jump when the system time is set.
 */
#include "platform/time.h"

#include <cerrno>
#include <ctime>

namespace ruvo::platform {

std::int64_t PerformanceCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kPerformanceFrequency + now.tv_nsec;
}

void SleepMs(std::uint32_t ms) {
  timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  // An interrupted sleep leaves the remaining time in `wait`, so the loop sleeps only the rest.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
  }
}

}  // namespace ruvo::platform
