/*
 * Steps one atomic state that starts at 1, so an unseeded first Random() computes 2745024 and
 * returns 41.
 */
#include "platform/crt_random.h"

#include <atomic>

namespace ruvo::platform {
namespace {

std::atomic<std::uint32_t> randomState{1};

}  // namespace

void SeedRandom(std::uint32_t seed) { randomState.store(seed, std::memory_order_relaxed); }

int Random() {
  std::uint32_t x = randomState.load(std::memory_order_relaxed);
  std::uint32_t next;
  // A failed exchange reloads x, so the step is recomputed from the newest state and none is lost.
  do {
    next = x * 214013u + 2531011u;
  } while (!randomState.compare_exchange_weak(x, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

}  // namespace ruvo::platform
