// The counters of running effects that other threads test.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace ruvo {

constexpr int kProcessCount = 256;

// A full-screen transition runs.
extern std::atomic<bool> screenEffectRunning;
// The running effect workers of each script process.
extern std::array<std::atomic<std::int32_t>, kProcessCount> procEffectCount;

}  // namespace ruvo
