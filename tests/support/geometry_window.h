// A headless main window for the geometry code: a 1280x720 game on the simulated 1920x1080 desktop
// (usable area 1920x1040), with software painting or the accelerated presenter, and the window's
// log. The runtime it is given is configured as that game, which has just started.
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
#include "script/system_config.h"
#include "shell/runtime.h"
#include "shell/window_geometry.h"

namespace ruvo::testing {

constexpr int kGameWidth = 1280;
constexpr int kGameHeight = 720;
constexpr std::uint32_t kCreationStyle = 0x02CA0000;

class GeometryWindow {
 public:
  GeometryWindow(Runtime& rt, std::uint8_t directX) : rt_(rt) {
    rt.config.systemConfig.screenWidth = kGameWidth;
    rt.config.systemConfig.screenHeight = kGameHeight;
    std::strcpy(rt.config.systemConfig.gameTitle, "game");
    rt.config.systemConfig.screenSwitchScript.seen = -1;
    rt.presentation.useDirectX = directX;
    window_ = platform::CreateHeadlessWindowSystem({}, [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    });
    EXPECT_TRUE(window_->CreateMainWindow("game", kGameWidth, kGameHeight, kCreationStyle));
    if (directX != 0) {
      EXPECT_TRUE(CreatePresenter(rt.presenter, *window_, kGameWidth, kGameHeight, kCreationStyle,
                                  directX));
    }
    SetWindowModeParams(rt.displayModeSwitcher, *window_, kGameWidth, kGameHeight,
                        directX != 0 ? kAcceleratedWindowedStyle : kSoftwareWindowedStyle,
                        kFullScreenWindowStyle);
    StartWindowGeometry(rt, *window_);
    rt.mainWindow = window_.get();
    TakeLog();
  }

  ~GeometryWindow() {
    rt_.mainWindow = nullptr;
    ClosePresenter(rt_.presenter);
    RestoreDisplayMode(rt_.displayModeSwitcher);
  }
  GeometryWindow(const GeometryWindow&) = delete;
  GeometryWindow& operator=(const GeometryWindow&) = delete;

  platform::WindowSystem& window() { return *window_; }

  // The log lines written since the last call.
  std::vector<std::string> TakeLog() {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> taken;
    taken.swap(log_);
    return taken;
  }

 private:
  Runtime& rt_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
  std::unique_ptr<platform::WindowSystem> window_;
};

}  // namespace ruvo::testing
