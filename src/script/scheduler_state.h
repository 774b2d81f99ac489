// What the script thread's scheduling shares with the rest of the program: whether process 0
// waits (the scheduler paces its passes), whether the context is built, the priority that keeps
// the scheduler on one process, the sub-process thread's state and the depth of system calls.
// Atomic: the interpreter writes, the window procedure, the input thread and shutdown read.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

// The sub-process thread: none, running, or asked by the script thread to stop.
constexpr std::uint8_t kSubProcThreadNone = 0;
constexpr std::uint8_t kSubProcThreadRunning = 1;
constexpr std::uint8_t kSubProcThreadStopping = 2;

struct SchedulerState {
  // Raised at the end of InitScriptVm, also after a failed load.
  std::atomic<bool> scriptVmReady{false};
  // Process 0 waits: the scheduler paces its passes.
  std::atomic<bool> mainProcWaiting{false};
  // A one-shot request to pace the next pass like a waiting process 0; cleared after every sleep.
  std::atomic<bool> mainProcWaitOnce{false};
  // Process 0 waits in DispWait.
  std::atomic<bool> mainDispWaiting{false};
  // While non-zero the scheduler stays on one process and the interpreter takes no input.
  std::atomic<std::int32_t> procPriorityCount{0};
  std::atomic<std::uint8_t> subProcThreadState{kSubProcThreadNone};
  // Process 0 is blocked inside a call and the sub-process thread runs the sub-processes.
  std::atomic<bool> mainCallBlocked{false};
  // Depth of system calls (the exit script); the exit requests are honoured only at depth 0.
  std::atomic<std::int32_t> systemCallDepth{0};
  // Process 0's Seen, refreshed at every dispatch.
  std::atomic<std::uint16_t> mainSeenNo{0};
  // Raised by open dialogs and program effects: saving and loading refuse while it is above 0.
  std::atomic<std::int32_t> saveLoadLockCount{0};
};

}  // namespace ruvo
