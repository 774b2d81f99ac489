// The protocol every worker thread follows: it counts itself in `liveWorkerCount` while it runs,
// tests `stopWorkers` at every step and leaves its loop once it is set. Shutdown sets the flag and
// waits for the count to reach 0.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

extern std::atomic<bool> stopWorkers;
extern std::atomic<std::int32_t> liveWorkerCount;

// Counts the calling worker in for the scope of its body.
class CountedWorker {
 public:
  CountedWorker() { liveWorkerCount.fetch_add(1); }
  ~CountedWorker() { liveWorkerCount.fetch_sub(1); }
  CountedWorker(const CountedWorker&) = delete;
  CountedWorker& operator=(const CountedWorker&) = delete;
};

inline bool WorkersStopping() { return stopWorkers.load(std::memory_order_acquire); }

}  // namespace ruvo
