#include "shell/shutdown.h"

#include "platform/codepage.h"
#include "platform/time.h"
#include "shell/debug/debug_ini.h"
#include "shell/shared_flags.h"
#include "shell/system_config.h"
#include "shell/timer_period.h"
#include "shell/worker_protocol.h"

namespace ruvo {

std::atomic<std::uint8_t> exitMode{kExitByPlayer};
std::atomic<std::uint8_t> gameEndMode{0};
std::atomic<bool> quitAtStart{false};
std::atomic<bool> startupOk{true};
InstanceHandles instanceHandles;

namespace {

constexpr int kCloseWaitSteps = 500;
constexpr int kRetitleAfterSteps = 100;

// The workers are stopped first on every path: the objects they use go away with the window.
void StopWorkersAndDestroy(platform::WindowSystem& window) {
  StopWorkersAndWait(window);
  DestroyMainWindowAndQuit(window);
}

// The player closed the window: the script decides.
void RequestExitFromScript(platform::WindowSystem& window) {
  if (window.IsMinimized()) window.Restore();
  std::uint8_t noReason = 0;
  gameEndMode.compare_exchange_strong(noReason, 1);
  window.Show();
  if (mainDispWaiting.load()) return;
  pendingInterrupt =
      systemConfig.exitScript.builtInExitPrompt == 1 ? SYSREQ_EXIT_PROMPT : SYSREQ_EXIT_SCRIPT;
}

}  // namespace

void HandleClose(platform::WindowSystem& window) {
  if (!window.HasMainWindow()) return;
  // Every other close ends the game: after an abandoned or failed start, a second close while the
  // script has not yet taken the first, and an exit the script or the player confirmed.
  if (!quitAtStart.load() && startupOk.load() && !CloseRequestPending() &&
      exitMode.load() == kExitByPlayer) {
    return RequestExitFromScript(window);
  }
  StopWorkersAndDestroy(window);
}

void StopWorkersAndWait(platform::WindowSystem& window) {
  stopWorkers = true;
  window.BeginShutdown();
  for (int step = 1; step <= kCloseWaitSteps && liveWorkerCount.load() > 0; ++step) {
    window.ServeUiCalls();
    platform::SleepMs(1);
    if (step == kRetitleAfterSteps)
      window.SetTitle(platform::FromUtf8("システム終了中しばらくお待ちください..."));
  }
}

void DestroyMainWindowAndQuit(platform::WindowSystem& window) {
  instanceHandles.beacon.Stop();
  window.DestroyMainWindow();
  if (!quitAtStart.load()) EndTimerPeriod();
  ReleaseDebugState();
  instanceHandles.titleLock.Release();
  window.PostQuit(0);
}

}  // namespace ruvo
