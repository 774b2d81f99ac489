// The seven worker threads of the running game, in the order the entry function starts them.
#pragma once

#include <array>
#include <thread>
#include <vector>

namespace ruvo {

void WindowWatchThread();
void PaintThread();
void InputThread();
void ButtonHitTestThread();
// Polls stopWorkers without being counted in liveWorkerCount.
void FrameTickThread();
void TitleBarHoverThread();
void ScriptThread();

inline constexpr std::array<void (*)(), 7> kWorkerThreads = {
    WindowWatchThread, PaintThread,         InputThread,  ButtonHitTestThread,
    FrameTickThread,   TitleBarHoverThread, ScriptThread,
};

// The started workers; joined once they have been told to stop.
class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads() { JoinAll(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // False when the system cannot create another thread.
  bool Start(void (*body)());
  void JoinAll();

 private:
  std::vector<std::thread> threads_;
};

}  // namespace ruvo
