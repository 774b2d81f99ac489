// The protocol every worker thread follows: it counts itself in `liveWorkerCount` while it runs,
// tests `stopWorkers` at every step and leaves its loop once it is set. Shutdown sets the flag and
// waits for the count to reach 0.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

// Atomic: every worker reads them, shutdown writes them.
struct Workers {
  std::atomic<bool> stopWorkers{false};
  std::atomic<std::int32_t> liveWorkerCount{0};

  bool Stopping() const { return stopWorkers.load(std::memory_order_acquire); }
};

// Counts the calling worker in for the scope of its body.
class CountedWorker {
 public:
  explicit CountedWorker(Workers& workers) : workers_(workers) {
    workers_.liveWorkerCount.fetch_add(1);
  }
  ~CountedWorker() { workers_.liveWorkerCount.fetch_sub(1); }
  CountedWorker(const CountedWorker&) = delete;
  CountedWorker& operator=(const CountedWorker&) = delete;

 private:
  Workers& workers_;
};

}  // namespace ruvo
