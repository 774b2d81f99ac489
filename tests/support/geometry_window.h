// A headless main window for the geometry code: a 1280x720 game on the simulated 1920x1080 desktop
// (usable area 1920x1040), with software painting or the accelerated presenter, and the window's
// log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_window_system.h"
#include "shell/directx_setting.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/system_config.h"
#include "shell/window_geometry.h"
#include "shell/worker_protocol.h"

namespace ruvo::testing {

constexpr int kGameWidth = 1280;
constexpr int kGameHeight = 720;
constexpr std::uint32_t kCreationStyle = 0x02CA0000;

class GeometryWindow {
 public:
  explicit GeometryWindow(std::uint8_t directX) {
    systemConfig.screenWidth = kGameWidth;
    systemConfig.screenHeight = kGameHeight;
    std::strcpy(systemConfig.gameTitle, "game");
    systemConfig.screenSwitchScript.seen = -1;
    useDirectX = directX;
    ResetGeometryState();
    window_ = platform::CreateHeadlessWindowSystem({}, [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    });
    EXPECT_TRUE(window_->CreateMainWindow("game", kGameWidth, kGameHeight, kCreationStyle));
    if (directX != 0) {
      EXPECT_TRUE(
          CreatePresenter(presenter, *window_, kGameWidth, kGameHeight, kCreationStyle, directX));
    }
    SetWindowModeParams(displayModeSwitcher, *window_, kGameWidth, kGameHeight,
                        directX != 0 ? kAcceleratedWindowedStyle : kSoftwareWindowedStyle,
                        kFullScreenWindowStyle);
    StartWindowGeometry(*window_);
    mainWindow = window_.get();
    TakeLog();
  }

  ~GeometryWindow() {
    mainWindow = nullptr;
    ClosePresenter(presenter);
    RestoreDisplayMode(displayModeSwitcher);
  }

  platform::WindowSystem& window() { return *window_; }

  // The log lines written since the last call.
  std::vector<std::string> TakeLog() {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> taken;
    taken.swap(log_);
    return taken;
  }

 private:
  static void ResetGeometryState() {
    displayModeSwitcher.modeState = DisplayModeSwitcher::kInitial;
    displaySetOnce = gdiDisplaySetOnce = false;
    windowTopmost = false;
    displayChangeState = 0;
    newDisplayWidth = newDisplayHeight = 0;
    desktopChangeCount = 0;
    relayoutRequested = false;
    stopWorkers = false;
  }

  std::mutex logMutex_;
  std::vector<std::string> log_;
  std::unique_ptr<platform::WindowSystem> window_;
};

}  // namespace ruvo::testing
