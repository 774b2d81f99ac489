#include "shell/runtime.h"
#include "shell/window_watch.h"

#include "base/time.h"
#include "shell/entry.h"
#include "script/engine.h"
#include "shell/window_geometry.h"
#include "base/worker_protocol.h"
#include "shell/worker_threads.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kWatchStepMs = 10;

// False when the workers were told to stop meanwhile.
bool SleepUnlessStopping(Runtime& rt, std::uint32_t ms) {
  for (std::uint32_t slept = 0; slept < ms; slept += kWatchStepMs) {
    if (rt.workers.Stopping()) return false;
    SleepMs(kWatchStepMs);
  }
  return !rt.workers.Stopping();
}

void FollowDisplayChange(Runtime& rt, platform::WindowSystem& window) {
  if (rt.geometry.displayChangeState.load() == kDisplayChangeReported &&
      !SleepUnlessStopping(rt, kDisplaySettleMs)) {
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

void WindowWatchThread(Runtime& rt) {
  CountedWorker counted(rt.workers);
  while (!rt.workers.Stopping()) {
    if (platform::WindowSystem* window = rt.mainWindow) WatchWindow(rt, *window);
    SleepMs(kWatchStepMs);
  }
}

}  // namespace ruvo
