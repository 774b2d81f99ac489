#include "shell/worker_threads.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <system_error>

#include "base/clock.h"
#include "base/time.h"
#include "base/worker_protocol.h"
#include "graphics/frame_cycle.h"
#include "script/button_hit_test.h"
#include "script/script_thread.h"
#include "shell/runtime.h"

namespace ruvo {

void PaintWorker(Runtime& rt) { PaintThread(rt.displayManager); }
void FrameTickWorker(Runtime& rt) { FrameTickThread(rt.displayManager); }
void ScriptWorker(Runtime& rt) { ScriptThread(rt); }

namespace {

// The longest sleep of the button thread: how soon it notices the stop.
constexpr std::uint32_t kButtonStopCheckMs = 100;

// Real milliseconds until mainClock has gone on by `clockMs` (the game speed runs it faster).
std::uint32_t RealMsFor(Runtime& rt, std::uint32_t clockMs) {
  const std::uint32_t rate = ApplyGameSpeed(rt.clockSource.settings.gameSpeedLevel.load(), 1);
  return std::max<std::uint32_t>(clockMs / std::max<std::uint32_t>(rate, 1), 1);
}

}  // namespace

// Tests whenever something it tests may have changed (see ButtonHitTestCycle), or when a held arrow
// key is due to step; sleeps in between.
void ButtonHitTestThread(Runtime& rt) {
  CountedWorker counted(rt.workers);
  ButtonHitTestCycle cycle(rt);
  for (;;) {
    const std::uint64_t seen = ButtonWakeCount(rt.buttons);
    if (rt.workers.Stopping()) return;
    const std::uint32_t now = ReadClock(rt.mainClock);
    std::uint32_t sleepMs = kButtonStopCheckMs;
    const std::int32_t hovered = rt.buttons.hoveredButton.load();
    if (const std::optional<std::uint32_t> next = cycle.Run(now)) {
      sleepMs = ClockReached(now, *next) ? 1 : std::min(sleepMs, RealMsFor(rt, *next - now));
    }
    // The interpreter runs the enter and leave scripts of a new hover, also when it sleeps.
    if (rt.buttons.hoveredButton.load() != hovered) rt.scriptWake.Notify();
    SleepUntilButtonWake(rt.buttons, seen, sleepMs);
  }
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
