// The queue of calls that other threads hand to the user-interface thread: a blocking call (the
// sent message of a worker request) and a posted one. Once the loop has ended the queue refuses
// calls and releases every caller still waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ruvo::platform {

class UiCalls {
 public:
  // `wake` nudges a user-interface thread that waits somewhere else than WaitForWork (an SDL event
  // wait); it is called from the thread that queues a call.
  explicit UiCalls(std::function<void()> wake = {});
  UiCalls(const UiCalls&) = delete;
  UiCalls& operator=(const UiCalls&) = delete;

  // The calling thread becomes the user-interface thread.
  void AdoptCurrentThread();
  bool IsUiThread() const;

  // Runs `call` on the user-interface thread and waits for it; on that thread runs it at once.
  // False, without running it, once the queue has ended.
  bool Call(std::function<void()> call);
  void Post(std::function<void()> call);
  // Runs the calls queued so far (user-interface thread).
  void Serve();
  // Waits until a call is queued, Wake is called or `timeout` has passed.
  void WaitForWork(std::chrono::milliseconds timeout);
  void Wake();
  // The loop has ended: queued calls are dropped (their callers get false) and no more are taken.
  void End();
  bool HasEnded() const;

 private:
  struct Waiter {
    bool done = false;
    bool ran = false;
  };
  struct Pending {
    std::function<void()> call;
    Waiter* waiter = nullptr;  // null for a posted call
  };

  std::function<void()> wake_;
  std::atomic<std::thread::id> uiThread_;
  mutable std::mutex mutex_;
  std::condition_variable workQueued_;
  std::condition_variable callDone_;
  std::deque<Pending> queue_;
  bool woken_ = false;
  std::atomic<bool> ended_{false};
};

}  // namespace ruvo::platform
