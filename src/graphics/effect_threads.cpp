/*
 * Runs each accepted body on its own thread, whose entry stays listed until a later Start, Running
 * or StopAll joins it. One mutex guards the list and pairs with the event.
 */
#include "graphics/effect_threads.h"

#include <system_error>
#include <utility>

namespace ruvo {

bool EffectThreads::Start(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  // Reaped first, so that ended threads do not count towards the limit.
  ReapEnded();
  if (Stopping() || threads_.size() >= threadLimit.load()) return false;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([body = std::move(body), ended] {
      body();
      ended->store(true, std::memory_order_release);
    });
    threads_.push_back({std::move(thread), std::move(ended)});
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void EffectThreads::Notify() {
  // Taken and left so that a waiter between its test and its wait cannot miss the change.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

void EffectThreads::StopAll() {
  std::list<Entry> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_.store(true, std::memory_order_release);
    // Swapped out so that the joins run without the mutex, which ending workers still take in
    // Notify and WaitFor.
    threads.swap(threads_);
  }
  changed_.notify_all();
  for (Entry& entry : threads) {
    if (entry.thread.joinable()) entry.thread.join();
  }
}

std::size_t EffectThreads::Running() {
  std::lock_guard lock(mutex_);
  ReapEnded();
  return threads_.size();
}

void EffectThreads::ReapEnded() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    // Set as the thread's last step, so the join hardly blocks.
    if (it->ended->load(std::memory_order_acquire)) {
      it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ruvo
