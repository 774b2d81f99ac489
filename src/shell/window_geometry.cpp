#include "shell/window_geometry.h"

#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/system_config.h"

namespace ruvo {

std::atomic<std::uint8_t> windowShowState{kShowNormal};
std::atomic<std::int32_t> tabletMode{0};
std::atomic<bool> windowTopmost{false};
std::atomic<bool> eraseOnNextPaint{false};
PictureRect pictureRect;

namespace {

constexpr std::uint32_t kStretchScreenStyle = 0x82080000;

std::atomic<bool> switchPending{false};

}  // namespace

// The picture is shown at the game size in the top-left corner.
void Relayout(platform::WindowSystem& window) {
  const platform::Rect client = window.ClientRect();
  const CountedLockHold hold(presentLock);
  pictureRect = client.Width() > 0 && client.Height() > 0
                    ? PictureRect{0, 0, systemConfig.screenWidth, systemConfig.screenHeight}
                    : PictureRect{};
}

platform::Point ClientPointToGame(platform::Point client) {
  PictureRect rect;
  {
    const CountedLockHold hold(presentLock);
    rect = pictureRect;
  }
  if (rect.w <= 0 || rect.h <= 0) return {-1, -1};
  return {static_cast<int>(static_cast<double>(systemConfig.screenWidth) / rect.w * (client.x - rect.x)),
          static_cast<int>(static_cast<double>(systemConfig.screenHeight) / rect.h * (client.y - rect.y))};
}

bool PresenterSwitchPending() { return switchPending.load(); }
void StartPresenterSwitch(std::uint8_t /*kind*/) { switchPending = true; }
void EndPresenterSwitch() { switchPending = false; }

bool StretchScreenOn() {
  const CountedLockHold hold(presenter.lock);
  return presenter.stretchScreen != 0;
}

void SetStretchScreen(Presenter& presenter, platform::WindowSystem& window, bool on, bool /*tablet*/) {
  {
    const CountedLockHold hold(presenter.lock);
    if ((presenter.stretchScreen != 0) == on) return;
    presenter.stretchScreen = on ? 1 : 0;
  }
  if (on) {
    window.SetStyle(kStretchScreenStyle);
    window.Maximize();
  } else {
    window.SetStyle(displayModeSwitcher.windowedStyle.load());
    window.Restore();
  }
  Relayout(window);
}

bool ShowStretchTitleBar(Presenter&, bool) { return false; }

void ResetWindowSize(platform::WindowSystem& window) {
  if (displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kModeChanged || StretchScreenOn()) return;
  displayManager.dispLocked = true;
  window.Restore();
  const platform::Rect frame = window.FrameFor(window.Style());
  const platform::Rect area = window.UsableBounds();
  const int width = systemConfig.screenWidth + frame.left + frame.right;
  const int height = systemConfig.screenHeight + frame.top + frame.bottom;
  const int left = area.left + (area.Width() - width) / 2;
  const int top = area.top + (area.Height() - height) / 2;
  window.SetWindowRect({left, top, left + width, top + height});
  eraseOnNextPaint = true;
  Relayout(window);
  displayManager.dispLocked = false;
}

void HandleWindowSizeEvent(platform::WindowSystem& window, const platform::WindowEvent& event) {
  switch (event.kind) {
    case platform::EventKind::Minimized:
      windowShowState = kShowMinimized;
      ClearKeyTables();
      StopSkipKey();
      skipActive = 0;
      break;
    case platform::EventKind::Maximized:
      windowShowState = kShowMaximized;
      break;
    case platform::EventKind::Restored:
      windowShowState = kShowNormal;
      break;
    default:
      break;
  }
  Relayout(window);
}

void HandleDisplayChange(platform::WindowSystem&, const platform::WindowEvent&) {}

}  // namespace ruvo
