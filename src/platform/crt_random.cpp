#include "platform/crt_random.h"

#include <atomic>

namespace ruvo::platform {
namespace {

std::atomic<std::uint32_t> randomState{1};

}  // namespace

void SeedRandom(std::uint32_t seed) { randomState.store(seed, std::memory_order_relaxed); }

int NextRandom() {
  std::uint32_t state = randomState.load(std::memory_order_relaxed);
  std::uint32_t next = 0;
  do {
    next = state * 214013u + 2531011u;
  } while (!randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & kRandomMax);
}

}  // namespace ruvo::platform
