#include "shell/worker_threads.h"

#include <functional>
#include <system_error>

#include "base/time.h"
#include "base/worker_protocol.h"
#include "graphics/frame_cycle.h"
#include "script/script_thread.h"
#include "shell/runtime.h"

namespace ruvo {

void PaintWorker(Runtime& rt) { PaintThread(rt.displayManager); }
void FrameTickWorker(Runtime& rt) { FrameTickThread(rt.displayManager); }
void ScriptWorker(Runtime& rt) { ScriptThread(rt); }

// The buttons are not built yet: the thread follows the protocol and does nothing else.
void ButtonHitTestThread(Runtime& rt) {
  CountedWorker counted(rt.workers);
  while (!rt.workers.Stopping()) SleepMs(1);
}

bool WorkerThreads::Start(WorkerBody body, Runtime& rt) {
  try {
    threads_.emplace_back(body, std::ref(rt));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void WorkerThreads::JoinAll() {
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

}  // namespace ruvo
