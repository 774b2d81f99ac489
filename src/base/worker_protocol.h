// The protocol every worker thread follows: it counts itself in `liveWorkerCount` while it runs,
// tests `stopWorkers` at every step and leaves its loop once it is set. Shutdown sets the flag and
// waits for the count to reach 0.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ruvo {

// The flag and the count are atomic: every worker reads them, shutdown writes them. `mutex` and
// `left` only let shutdown sleep until the last worker has left.
struct Workers {
  std::atomic<bool> stopWorkers{false};
  std::atomic<std::int32_t> liveWorkerCount{0};
  std::mutex mutex;
  std::condition_variable left;

  bool Stopping() const { return stopWorkers.load(std::memory_order_acquire); }

  // True once no counted worker runs; false when some still runs after `timeout`.
  bool WaitUntilAllLeft(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return left.wait_for(lock, timeout, [this] { return liveWorkerCount.load() == 0; });
  }
};

// A worker its starter has counted in already (so that nobody sees it missing before its thread
// runs); its body takes the count over.
struct AlreadyCounted {};

// Counts the calling worker in for the scope of its body.
class CountedWorker {
 public:
  explicit CountedWorker(Workers& workers) : workers_(workers) {
    workers_.liveWorkerCount.fetch_add(1);
  }
  CountedWorker(Workers& workers, AlreadyCounted) : workers_(workers) {}
  ~CountedWorker() {
    {
      std::lock_guard lock(workers_.mutex);
      workers_.liveWorkerCount.fetch_sub(1);
    }
    workers_.left.notify_all();
  }
  CountedWorker(const CountedWorker&) = delete;
  CountedWorker& operator=(const CountedWorker&) = delete;

 private:
  Workers& workers_;
};

}  // namespace ruvo
