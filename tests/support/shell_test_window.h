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
#include <utility>
#include <vector>

#include "platform/headless/headless_window_system.h"
#include "platform/headless_log.h"
#include "shell/main_window_proc.h"
#include "shell/runtime.h"

namespace ruvo::testing {

constexpr int kGameWidth = 640;
constexpr int kGameHeight = 480;
constexpr const char* kGameTitle = "Test Game";

// The process's counter and timer queue with clock settings of its own: the system source keeps
// one set of settings for the whole process, and a test's game speed or timer setting must not
// reach the next runtime.
class OwnSettingsClockSource final : public ClockSource {
 public:
  std::int64_t ReadCounter() override { return SystemClockSource().ReadCounter(); }
  std::int64_t CounterFrequency() override { return SystemClockSource().CounterFrequency(); }
  TimerId AddTimer(std::uint32_t periodMs, std::function<void()> callback) override {
    return SystemClockSource().AddTimer(periodMs, std::move(callback));
  }
  void RemoveTimer(TimerId id) override { SystemClockSource().RemoveTimer(id); }
  void AttachClock() override { SystemClockSource().AttachClock(); }
  void DetachClock() override { SystemClockSource().DetachClock(); }
};

// Built before the runtime that takes its time from it, destroyed after.
struct OwnClockSourceHolder {
  OwnSettingsClockSource ownClockSource;
};

// The runtime of a game of kGameWidth x kGameHeight that has just started, its window active, with
// the built-in clock settings.
struct TestRuntime : private OwnClockSourceHolder, Runtime {
  // The holder base is built before Runtime, so its clock source is there when Runtime takes it.
  explicit TestRuntime(std::uint8_t language = 1) : Runtime(ownClockSource) { Start(language); }
  TestRuntime(std::uint8_t language, ClockSource& clockSource) : Runtime(clockSource) {
    Start(language);
  }

 private:
  void Start(std::uint8_t language) {
    SystemConfig& c = config.systemConfig;
    c.language = language;
    std::strcpy(c.gameTitle, kGameTitle);
    c.screenWidth = kGameWidth;
    c.screenHeight = kGameHeight;
    c.menuFullScreenScript.seen = -1;
    c.screenSwitchScript.seen = -1;
    ClearInputState(input);
    ResetMouseTrail(input);
    input.windowActive = true;
    layout.pictureRect = {0, 0, kGameWidth, kGameHeight};
  }
};

// Milliseconds ahead on the control file's clock, far enough for the test to have made its window.
inline std::int64_t Soon(int offsetMs = 0) {
  return platform::MsSinceProcessStart() + 300 + offsetMs;
}

class ShellTestWindow {
 public:
  explicit ShellTestWindow(Runtime& rt, platform::HeadlessScript script = {}) : rt_(rt) {
    window_ =
        platform::CreateHeadlessWindowSystem(std::move(script), [this](std::string_view line) {
          std::lock_guard lock(mutex_);
          log_.emplace_back(line);
        });
    window_->CreateMainWindow(kGameTitle, kGameWidth, kGameHeight, kAcceleratedWindowedStyle);
    SetWindowModeParams(rt_.displayModeSwitcher, *window_, kGameWidth, kGameHeight,
                        kAcceleratedWindowedStyle, kFullScreenWindowStyle);
    window_->SetEventHandler(
        [this](const platform::WindowEvent& event) { MainWindowProc(rt_, *window_, event); });
    rt_.mainWindow = window_.get();
    rt_.systemMenu.Build(*window_, rt_.config.systemConfig, rt_.debug.debugMode);
  }
  ~ShellTestWindow() {
    RestoreDisplayMode(rt_.displayModeSwitcher);
    rt_.mainWindow = nullptr;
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

  void Feed(const platform::WindowEvent& event) { MainWindowProc(rt_, *window_, event); }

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
  Runtime& rt_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::unique_ptr<platform::WindowSystem> window_;
};

}  // namespace ruvo::testing
