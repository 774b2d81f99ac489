// The seven worker threads of the running game, in the order the entry function starts them. Each
// is handed the runtime.
#pragma once

#include <array>
#include <thread>
#include <vector>

namespace ruvo {

struct Runtime;

using WorkerBody = void (*)(Runtime& rt);

void WindowWatchThread(Runtime& rt);
void PaintWorker(Runtime& rt);
void InputThread(Runtime& rt);
void ButtonHitTestThread(Runtime& rt);
// Polls stopWorkers without being counted in liveWorkerCount.
void FrameTickWorker(Runtime& rt);
void TitleBarHoverThread(Runtime& rt);
void ScriptWorker(Runtime& rt);

inline constexpr std::array<WorkerBody, 7> kWorkerThreads = {
    WindowWatchThread, PaintWorker,         InputThread,  ButtonHitTestThread,
    FrameTickWorker,   TitleBarHoverThread, ScriptWorker,
};

// The started workers; joined once they have been told to stop.
class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads() { JoinAll(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // False when the system cannot create another thread.
  bool Start(WorkerBody body, Runtime& rt);
  void JoinAll();

 private:
  std::vector<std::thread> threads_;
};

}  // namespace ruvo
