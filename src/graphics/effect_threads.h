// The threads of the effect workers and the one event they all wait on. A worker waits for the
// hand-off of its parameters, for the commit's go, for a newer worker on its record, for a stop
// flag or for its next step; the compositor waits for the armed workers to take their start. Each
// of these changes is followed by Notify, so nobody polls.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace ruvo {

// More effect workers than this at once are not started (a script could ask for one per object).
constexpr std::size_t kMaxEffectThreads = 1024;

class EffectThreads {
 public:
  EffectThreads() = default;
  ~EffectThreads() { StopAll(); }
  EffectThreads(const EffectThreads&) = delete;
  EffectThreads& operator=(const EffectThreads&) = delete;

  // Runs `body` on a thread of its own. False when the system cannot make one, when `threadLimit`
  // workers run already or when the threads are stopping; the body never runs then.
  bool Start(std::function<void()> body);
  // Wakes every waiter: something it may be waiting for has changed.
  void Notify();
  // Waits until `done()` holds or `ms` milliseconds have passed; true when it holds.
  template <class Done>
  bool WaitFor(Done done, std::uint32_t ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), done);
  }
  // Tells the workers to end (Stopping) and waits for every thread.
  void StopAll();
  bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
  // Workers whose threads have not ended yet.
  std::size_t Running();

  std::atomic<std::size_t> threadLimit{kMaxEffectThreads};

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  // Joins the threads whose bodies have returned; mutex_ held.
  void ReapEnded();

  // Guards `threads_`; the mutex of `changed_`.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<Entry> threads_;
  std::atomic<bool> stopping_{false};
};

}  // namespace ruvo
