// The protocol every worker thread follows: it counts itself in `liveWorkerCount` while it runs,
// tests `Stopping()` at every step and leaves its loop once it is set. Shutdown calls Stop, which
// also wakes every worker asleep on a signal linked to it, and waits for the count to reach 0.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/wake_signal.h"

namespace ruvo {

// The flag and the count are atomic: every worker reads them, shutdown writes them. `mutex` and
// `left` only let shutdown sleep until the last worker has left.
class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  bool Stopping() const { return stopWorkers_.load(std::memory_order_acquire); }
  // Tells every worker to stop and wakes those that sleep on a linked signal.
  void Stop();
  // Lets workers run again (a benchmark that runs a worker more than once).
  void Resume() { stopWorkers_.store(false); }
  // Sleeps `ms` milliseconds in one wait that Stop cuts short; false when it did (or had).
  bool SleepUnlessStopping(std::uint32_t ms);

  // True once no counted worker runs; false when some still runs after `timeout`.
  bool WaitUntilAllLeft(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return left.wait_for(lock, timeout, [this] { return liveWorkerCount.load() == 0; });
  }

  std::atomic<std::int32_t> liveWorkerCount{0};
  std::mutex mutex;
  std::condition_variable left;

 private:
  friend class StopWake;
  std::atomic<bool> stopWorkers_{false};
  std::mutex signalsMutex_;               // guards stopSignals_
  std::vector<WakeSignal*> stopSignals_;  // notified by Stop
};

// For its lifetime, Stop notifies `signal`: a worker that sleeps on it notices the stop at once.
class StopWake {
 public:
  StopWake(Workers& workers, WakeSignal& signal);
  ~StopWake();
  StopWake(const StopWake&) = delete;
  StopWake& operator=(const StopWake&) = delete;

 private:
  Workers& workers_;
  WakeSignal& signal_;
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
