// A headless main window for tests of the shell's window side: the procedure's events are fed on
// the window's own user-interface thread (the test thread), and everything the window logs is kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "platform/headless/headless_window_system.h"
#include "platform/headless_log.h"
#include "script/button_state.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "shell/clock.h"
#include "shell/cpu_priority.h"
#include "shell/debug/debug_ini.h"
#include "shell/directx_setting.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/main_window_proc.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"
#include "shell/system_config.h"
#include "shell/system_menu.h"
#include "shell/window_geometry.h"
#include "shell/worker_protocol.h"

namespace ruvo::testing {

constexpr int kGameWidth = 640;
constexpr int kGameHeight = 480;
constexpr const char* kGameTitle = "Test Game";

// The configuration and the shared state of a game that has just started, as the tests expect it.
inline void ResetShellState(std::uint8_t language = 1) {
  systemConfig = {};
  systemConfig.language = language;
  std::strcpy(systemConfig.gameTitle, kGameTitle);
  systemConfig.screenWidth = kGameWidth;
  systemConfig.screenHeight = kGameHeight;
  systemConfig.menuFullScreenScript.seen = -1;
  systemConfig.screenSwitchScript.seen = -1;
  SetStartValues();
  ClearInputState();
  ResetMouseTrail();
  for (auto* state : {&leftPressState, &rightPressState, &middlePressState}) *state = kPressReady;
  for (auto* count : {&clickCountL, &clickCountR, &clickCountM, &pressIntervalL, &pressIntervalR,
                      &pressIntervalM}) {
    *count = 0;
  }
  nonClientPressed = menuClickPending = systemMenuOpen = false;
  windowActive = true;
  autoEnterMode = 0;
  captureCount = 0;
  mousePushButton = 0;
  mouseX = mouseY = 0;
  decideHoldState = 0;
  decideRepeatDeadline = 0;
  decideOnRelease = false;
  skipLockCount = 0;
  displayManager.frameFlags = 0;
  drawChangePending = 0;
  loadInterruptLock[0] = 0;
  buttonChainCount = 0;
  hoveredButton = -1;
  mouseOverButton = buttonInputOneLock = false;
  loadInputLock = false;
  systemCallDepth = 0;
  gameSpeedLevel = 0;
  useWindowsTimer = false;
  highCpuPriority = true;
  debugMode = false;
  useDirectX = 1;
  effectStepMs = kDefaultEffectStepMs;
  tabletMode = 0;
  windowTopmost = false;
  presenter.stretchScreen = 0;
  displayModeSwitcher.modeState = DisplayModeSwitcher::kInitial;
  exitMode = kExitByPlayer;
  gameEndMode = 0;
  quitAtStart = false;
  startupOk = true;
  stopWorkers = false;
  SetPictureRect({0, 0, kGameWidth, kGameHeight});
}

// Milliseconds ahead on the control file's clock, far enough for the test to have made its window.
inline std::int64_t Soon(int offsetMs = 0) {
  return platform::MsSinceProcessStart() + 300 + offsetMs;
}

class ShellTestWindow {
 public:
  explicit ShellTestWindow(platform::HeadlessScript script = {}) {
    window_ =
        platform::CreateHeadlessWindowSystem(std::move(script), [this](std::string_view line) {
          std::lock_guard lock(mutex_);
          log_.emplace_back(line);
        });
    window_->CreateMainWindow(kGameTitle, kGameWidth, kGameHeight, kAcceleratedWindowedStyle);
    SetWindowModeParams(displayModeSwitcher, *window_, kGameWidth, kGameHeight,
                        kAcceleratedWindowedStyle, kFullScreenWindowStyle);
    window_->SetEventHandler(
        [this](const platform::WindowEvent& event) { MainWindowProc(*window_, event); });
    mainWindow = window_.get();
    BuildSystemMenu(*window_);
  }
  ~ShellTestWindow() {
    RestoreDisplayMode(displayModeSwitcher);
    mainWindow = nullptr;
  }
  ShellTestWindow(const ShellTestWindow&) = delete;
  ShellTestWindow& operator=(const ShellTestWindow&) = delete;

  platform::WindowSystem& window() { return *window_; }

  // Runs `steps` on the user-interface thread, then ends the loop (once per window).
  void OnUi(const std::function<void()>& steps) {
    window_->PostToUi([&] {
      steps();
      window_->PostQuit(0);
    });
    window_->RunMessageLoop();
  }

  // Runs the message loop until the window has been destroyed and the loop ended.
  void RunUntilQuit() { window_->RunMessageLoop(); }

  void Feed(const platform::WindowEvent& event) { MainWindowProc(*window_, event); }

  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  bool Logged(const std::string& line) {
    const std::vector<std::string> lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int CountLogged(const std::string& line) {
    const std::vector<std::string> lines = Log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::unique_ptr<platform::WindowSystem> window_;
};

}  // namespace ruvo::testing
