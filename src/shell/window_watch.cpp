#include "shell/window_watch.h"

#include "platform/time.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/window_geometry.h"
#include "shell/worker_protocol.h"
#include "shell/worker_threads.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kWatchStepMs = 10;

// False when the workers were told to stop meanwhile.
bool SleepUnlessStopping(std::uint32_t ms) {
  for (std::uint32_t slept = 0; slept < ms; slept += kWatchStepMs) {
    if (WorkersStopping()) return false;
    platform::SleepMs(kWatchStepMs);
  }
  return !WorkersStopping();
}

void FollowDisplayChange(platform::WindowSystem& window) {
  if (displayChangeState.load() == kDisplayChangeReported &&
      !SleepUnlessStopping(kDisplaySettleMs)) {
    return;
  }
  if (InFullScreen()) {
    CoverScreen(window);
  } else if (window.IsMinimized() || window.IsMaximized()) {
    Relayout(window);
  } else {
    FitWindowToGame(window);
  }
  desktopChangeCount = 0;
  relayoutRequested = false;
  displayChangeState = 0;
}

}  // namespace

void WatchWindow(platform::WindowSystem& window) {
  if (displayChangeState.load() != 0) FollowDisplayChange(window);
  if (EndOverdueSwitch(ReadClock(mainClock))) {
    // The window is painted again whoever painted it last.
    displayManager.paintedByCompositor = 0;
    window.RequestPaint();
  }
}

void WindowWatchThread() {
  CountedWorker counted;
  while (!WorkersStopping()) {
    if (platform::WindowSystem* window = mainWindow) WatchWindow(*window);
    platform::SleepMs(kWatchStepMs);
  }
}

}  // namespace ruvo
