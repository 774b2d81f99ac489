/*
 * Reads monotonic time, sleeps, and runs periodic callbacks on one thread per queue. Adding,
 * removing and stopping change the queue under its mutex and then notify `changed`, which makes
 * the timer thread choose the earliest timer again. The same condition variable tells a waiting
 * remover that a callback has ended.
 */
#include "base/time.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace ruvo {

std::int64_t PerformanceCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kPerformanceFrequency + now.tv_nsec;
}

void SleepMs(std::uint32_t ms) {
  timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  // An interrupted sleep leaves the remaining time in `wait`, so the loop sleeps only the rest;
  // 1500 ms starts as 1 s and 500,000,000 ns.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
  }
}

}  // namespace ruvo

namespace ruvo {

struct TimerQueue::State {
  using Clock = std::chrono::steady_clock;
  struct Timer {
    Clock::time_point due;
    Clock::duration period;
    // Shared, so the copy Run takes keeps the function alive when its timer is erased during the
    // call.
    std::shared_ptr<std::function<void()>> callback;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::map<TimerId, Timer> timers;
  TimerId nextId = 1;
  // 0 while no callback runs; ids start at 1, so 0 never matches a timer.
  TimerId runningId = 0;
  bool stopping = false;
  std::thread thread;

  // The timer thread: runs whichever timer is due next, with the lock released during its callback.
  void Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      auto next = std::min_element(timers.begin(), timers.end(), [](const auto& a, const auto& b) {
        return a.second.due < b.second.due;
      });
      if (next == timers.end()) {
        changed.wait(lock);
        continue;
      }
      if (const Clock::time_point due = next->second.due; Clock::now() < due) {
        changed.wait_until(lock, due);  // a copy: the timer may be removed while we wait
        continue;
      }
      const TimerId id = next->first;
      const auto callback = next->second.callback;
      runningId = id;
      lock.unlock();
      (*callback)();
      lock.lock();
      runningId = 0;
      // Looked up again by id, since the timer may have been removed while the lock was released.
      if (auto timer = timers.find(id); timer != timers.end()) {
        timer->second.due += timer->second.period;
        // A timer that fell behind (a slow callback) resumes its period from now instead of
        // catching up.
        const auto now = Clock::now();
        // With a 10 ms period, a run due at 100 that ends at 135 would next be due at 110, so it
        // moves to 145.
        if (timer->second.due < now) timer->second.due = now + timer->second.period;
      }
      changed.notify_all();
    }
  }
};

TimerQueue::TimerQueue() : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get()] { state->Run(); });
}

TimerQueue::~TimerQueue() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->timers.clear();
  }
  state_->changed.notify_all();
  // Joined with the mutex released, because Run must take it again to see `stopping` and return.
  state_->thread.join();
}

TimerQueue::TimerId TimerQueue::AddTimer(std::uint32_t dueMs, std::uint32_t periodMs,
                                         std::function<void()> callback) {
  if (!callback) return 0;
  const std::lock_guard lock(state_->mutex);
  const TimerId id = state_->nextId++;
  const auto now = State::Clock::now();
  state_->timers[id] = {now + std::chrono::milliseconds(dueMs),
                        std::chrono::milliseconds(std::max(periodMs, kMinTimerPeriodMs)),
                        std::make_shared<std::function<void()>>(std::move(callback))};
  state_->changed.notify_all();
  return id;
}

void TimerQueue::RemoveTimer(TimerId id) {
  std::unique_lock lock(state_->mutex);
  state_->timers.erase(id);
  state_->changed.notify_all();
  // A callback removing its own timer must not wait for itself.
  if (std::this_thread::get_id() == state_->thread.get_id()) return;
  // Waits only for this timer's own run. The caller must not hold a lock that the callback takes,
  // or neither could go on.
  state_->changed.wait(lock, [&] { return state_->runningId != id; });
}

}  // namespace ruvo
