// The script thread and its scheduling: passes over the process table that call the instruction
// cycle once per runnable process, paced so that a waiting main process does not burn the
// processor. While process 0 blocks inside a call (the game end, the exit question) the sub-process
// thread keeps the sub-processes running; the two threads never execute instructions at the same
// time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/wake_signal.h"

namespace ruvo {

struct Engine;
struct ScriptVm;

// What the instructions of one pass let the scheduler sleep for: when every one of them waited
// and declared what ends its wait (WaitForNextPassUntil), nothing changes before the earliest
// deadline they declared unless the script's wake signal moves on from `generation`.
struct PassWake {
  std::uint64_t generation = 0;  // of the script's wake signal as the pass began
  int declared = 0;              // instructions that waited and declared what ends their wait
  bool undeclared = false;       // an instruction went on, or waited without declaring
  std::int64_t deadline = kNoDeadline;
};

// Which thread runs a pass: the script thread (slot 0, which runs even when locked, then the
// sub-processes) or the sub-process thread (slots 1 to 255 only).
enum class PassRole { Script, SubProc };

// One pass over the slots. Each runnable slot executes one instruction, again while its drawing is
// not committed, and again and again while `procPriorityCount` is non-zero; the pass ends after the
// first slot when no sub-process lives. A sub-process whose start failed (no Seen) is not run. A
// halted context or stopWorkers ends every repetition.
// `wake`, when given, collects what the pass's instructions declared.
void RunSchedulerPass(ScriptVm& vm, PassRole role, PassWake* wake = nullptr);

// The pacing of the passes of one thread: a waiting process 0 gets about one pass per millisecond,
// and at least one sleep comes every 301 passes; while skipping or while effects run, passes run
// freely unless process 0 waits, and then get 10 ms per sleep. When every process of a pass waits
// and each said what ends its wait, the sleep lasts until the earliest of those ends or until the
// script is woken (at most kLongestPassSleepMs, so that every clock a wait reads is read well
// within a second), provided no input is still being taken in pass by pass.
class PassPacer {
 public:
  // Where the pacer reads the time (mainClock in ms), how it sleeps one step (1 ms) and how it
  // sleeps until a deadline or a wake-up (none: it never sleeps past the step).
  struct Timing {
    std::function<std::uint32_t()> now;
    std::function<void()> sleepStep;
    std::function<void(std::uint64_t generation, std::int64_t deadline)> sleepUntil;
  };
  static Timing MainClockTiming(Engine& engine);

  explicit PassPacer(Engine& engine);
  PassPacer(Engine& engine, Timing timing);
  // After every pass: sleeps when a sleep is due.
  void AfterPass();
  void AfterPass(const PassWake& wake);

 private:
  void RenewDeadline(std::uint32_t now);
  // The end of a sleep longer than the step that `wake` allows; kNoDeadline when none.
  std::int64_t LongSleepEnd(const PassWake& wake) const;

  Engine& engine_;
  Timing timing_;
  std::uint32_t deadline_;
  std::uint32_t passesSinceSleep_ = 0;
};

constexpr std::uint32_t kLongestPassSleepMs = 250;

// The script thread: builds the context, waits for the others to settle, runs the scheduler until
// stopWorkers and destroys the context.
void ScriptThread(Engine& engine);

// Passes paced by a PassPacer, until stopWorkers; in debug mode the information windows are
// refreshed every 100 ms.
void RunScheduler(ScriptVm& vm);

// The sub-process thread: paced passes over slots 1 to 255 while process 0 is blocked, until it is
// asked to stop (or stopWorkers).
void SubProcHelperThread(ScriptVm& vm);

// Marks the blocking stretch of a call of process 0 (a message box, the game-end wait): for its
// lifetime the sub-process thread, when the scheduler started one for this call, runs the
// sub-processes. When it ends, that thread has stopped and the interpreter's state of the running
// instruction is process 0's again, so the call goes on as if nothing had run meanwhile. Elsewhere
// (a sub-process's call) it does nothing. The call holds no lock that instructions take while it is
// blocked.
class BlockingMainCall {
 public:
  explicit BlockingMainCall(ScriptVm& vm);
  ~BlockingMainCall();
  BlockingMainCall(const BlockingMainCall&) = delete;
  BlockingMainCall& operator=(const BlockingMainCall&) = delete;

 private:
  ScriptVm& vm_;
  bool active_;
  std::uint16_t currentProc_;
  std::uint32_t instructionStart_;
  std::string_view commandName_;
  std::int32_t fetchDepth_;
};

}  // namespace ruvo
