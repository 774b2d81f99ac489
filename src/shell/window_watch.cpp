#include "shell/window_watch.h"

#include "base/time.h"
#include "base/worker_protocol.h"
#include "script/engine.h"
#include "shell/entry.h"
#include "shell/presentation_switch.h"
#include "shell/runtime.h"
#include "shell/window_geometry.h"
#include "shell/worker_threads.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kWatchStepMs = 10;

void FollowDisplayChange(Runtime& rt, platform::WindowSystem& window) {
  if (rt.geometry.displayChangeState.load() == kDisplayChangeReported &&
      !rt.workers.SleepUnlessStopping(kDisplaySettleMs)) {
    return;
  }
  if (InFullScreen(rt)) {
    CoverScreen(rt, window);
  } else if (window.IsMinimized() || window.IsMaximized()) {
    Relayout(rt, window);
  } else {
    FitWindowToGame(rt, window);
  }
  rt.geometry.desktopChangeCount = 0;
  rt.geometry.relayoutRequested = false;
  rt.geometry.displayChangeState = 0;
}

}  // namespace

void WatchWindow(Runtime& rt, platform::WindowSystem& window) {
  if (rt.geometry.displayChangeState.load() != 0) FollowDisplayChange(rt, window);
  if (EndOverdueSwitch(rt, ReadClock(rt.mainClock))) {
    // The window is painted again whoever painted it last.
    rt.displayManager.paintedByCompositor = 0;
    window.RequestPaint();
  }
}

// Every 10 ms while a display change or a presentation switch waits; otherwise asleep until the
// window procedure or a switch wakes it.
void WindowWatchThread(Runtime& rt) {
  CountedWorker counted(rt.workers);
  for (;;) {
    const std::uint64_t seen = rt.input.windowWake.Generation();
    if (rt.workers.Stopping()) return;
    if (platform::WindowSystem* window = rt.mainWindow) WatchWindow(rt, *window);
    if (rt.geometry.displayChangeState.load() != 0 || PresenterSwitchPending(rt)) {
      SleepMs(kWatchStepMs);
    } else {
      rt.input.windowWake.WaitUntil(seen, kNoDeadline);
    }
  }
}

}  // namespace ruvo
