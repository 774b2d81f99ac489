/*
 * Hands functions from other threads to the user-interface thread through a queue under one mutex.
 * Call queues a pointer to a Waiter on its own stack and sleeps until Serve has run the function
 * or End has dropped it. Serve takes the whole queue at once and runs it unlocked, so a running
 * call may post further ones for the next round.
 */
#include "platform/ui_calls.h"

#include <utility>

namespace ruvo::platform {

UiCalls::UiCalls(std::function<void()> wake)
    : wake_(std::move(wake)), uiThread_(std::this_thread::get_id()) {}

void UiCalls::AdoptCurrentThread() { uiThread_ = std::this_thread::get_id(); }

bool UiCalls::IsUiThread() const { return uiThread_.load() == std::this_thread::get_id(); }

bool UiCalls::Call(std::function<void()> call) {
  if (ended_) return false;
  if (IsUiThread()) {
    call();
    return true;
  }
  Waiter waiter;
  std::unique_lock lock(mutex_);
  // Asked again under the lock: End may have released the waiters since the first look, and an
  // entry queued after that would be left waiting.
  if (ended_) return false;
  queue_.push_back({std::move(call), &waiter});
  workQueued_.notify_all();
  lock.unlock();
  if (wake_) wake_();
  lock.lock();
  callDone_.wait(lock, [&] { return waiter.done; });
  return waiter.ran;
}

void UiCalls::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    queue_.push_back({std::move(call), nullptr});
    workQueued_.notify_all();
  }
  if (wake_) wake_();
}

void UiCalls::Serve() {
  std::deque<Pending> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (Pending& pending : batch) {
    pending.call();
    if (pending.waiter == nullptr) continue;
    {
      std::lock_guard lock(mutex_);
      // Set under the lock and not touched afterwards, because the waiter goes away as soon as
      // Call returns.
      pending.waiter->ran = true;
      pending.waiter->done = true;
    }
    callDone_.notify_all();
  }
}

void UiCalls::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  workQueued_.wait_for(lock, timeout, [&] { return !queue_.empty() || woken_; });
  woken_ = false;
}

void UiCalls::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
    workQueued_.notify_all();
  }
  if (wake_) wake_();
}

void UiCalls::End() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    for (Pending& pending : queue_) {
      // `ran` stays false, which makes Call return false.
      if (pending.waiter != nullptr) pending.waiter->done = true;
    }
    queue_.clear();
  }
  callDone_.notify_all();
}

bool UiCalls::HasEnded() const { return ended_; }

}  // namespace ruvo::platform
