#include "shell/shutdown.h"

#include "base/time.h"
#include "base/worker_protocol.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/system_config.h"
#include "shell/debug/debug_ini.h"
#include "shell/runtime.h"
#include "shell/timer_period.h"

namespace ruvo {

namespace {

constexpr int kCloseWaitSteps = 500;
constexpr int kRetitleAfterSteps = 100;

// The workers are stopped first on every path: the objects they use go away with the window.
void StopWorkersAndDestroy(Runtime& rt, platform::WindowSystem& window) {
  StopWorkersAndWait(rt, window);
  DestroyMainWindowAndQuit(rt, window);
}

// The player closed the window: the script decides.
void RequestExitFromScript(Runtime& rt, platform::WindowSystem& window) {
  if (window.IsMinimized()) window.Restore();
  std::uint8_t noReason = 0;
  rt.exit.gameEndMode.compare_exchange_strong(noReason, 1);
  window.Show();
  if (rt.sched.mainDispWaiting.load()) return;
  PostInterrupt(rt.input, rt.config.systemConfig.exitScript.builtInExitPrompt == 1
                              ? SYSREQ_EXIT_PROMPT
                              : SYSREQ_EXIT_SCRIPT);
}

}  // namespace

void HandleClose(Runtime& rt, platform::WindowSystem& window) {
  if (!window.HasMainWindow()) return;
  // Every other close ends the game: after an abandoned or failed start, a second close while the
  // script has not yet taken the first, and an exit the script or the player confirmed.
  if (!rt.instance.quitAtStart.load() && rt.instance.startupOk.load() &&
      !CloseRequestPending(rt.input) && rt.exit.exitMode.load() == kExitByPlayer) {
    return RequestExitFromScript(rt, window);
  }
  StopWorkersAndDestroy(rt, window);
}

void StopWorkersAndWait(Runtime& rt, platform::WindowSystem& window) {
  rt.workers.Stop();
  window.BeginShutdown();
  for (int step = 1; step <= kCloseWaitSteps && rt.workers.liveWorkerCount.load() > 0; ++step) {
    window.ServeUiCalls();
    SleepMs(1);
    if (step == kRetitleAfterSteps)
      window.SetTitle(platform::FromUtf8("システム終了中しばらくお待ちください..."));
  }
}

void DestroyMainWindowAndQuit(Runtime& rt, platform::WindowSystem& window) {
  // The video draws into the window: it ends before the window goes.
  CloseVideoWindow(rt.videoWindow);
  rt.instance.instanceHandles.beacon.Stop();
  window.DestroyMainWindow();
  if (!rt.instance.quitAtStart.load()) rt.timerPeriod.End();
  ReleaseDebugState(rt);
  rt.instance.instanceHandles.titleLock.Release();
  window.PostQuit(0);
}

}  // namespace ruvo
