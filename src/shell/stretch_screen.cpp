#include "shell/stretch_screen.h"

#include <mutex>

#include "platform/time.h"
#include "shell/directx_setting.h"
#include "shell/entry.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"
#include "shell/system_config.h"
#include "shell/system_menu.h"
#include "shell/window_geometry.h"
#include "shell/window_requests.h"
#include "shell/worker_protocol.h"
#include "shell/worker_threads.h"

namespace ruvo {
namespace {

// Where the window was before the stretch screen took it over.
struct Placement {
  platform::Rect rect;
  bool maximized = false;
};
std::mutex placementMutex;
Placement windowedPlacement;

void RecordWindowSizes(Presenter& presenter, int frameWidth, int frameHeight) {
  CountedLockHold hold(presenter.lock);
  presenter.windowWidth = presenter.gameWidth + frameWidth;
  presenter.windowHeight = presenter.gameHeight + frameHeight;
  presenter.frameExtraWidth = frameWidth;
  presenter.frameExtraHeight = frameHeight;
}

bool PresenterHasDevice(Presenter& presenter) {
  CountedLockHold hold(presenter.lock);
  return presenter.device != nullptr;
}

bool PointerInTopStrip(const platform::WindowSystem& window, int stripHeight) {
  const platform::Rect client = window.ClientRect();
  const platform::Point pointer = window.PointerPos();
  return pointer.x >= 0 && pointer.x < client.Width() && pointer.y >= 0 && pointer.y < stripHeight;
}

// The title bar's restore: back to the window, with the screen-switch script when there is one.
void LeaveStretchScreenByTitleBar(platform::WindowSystem& window) {
  ShowStretchTitleBar(presenter, false);
  GreyMenuItem(menu_id::kFullScreen, false);
  StartPresenterSwitch(kSwitchByShell);
  SetStretchScreen(presenter, window, false);
  EndPresenterSwitch();
  if (windowTopmost.exchange(false)) window.SetTopmost(false);
  if (systemConfig.screenSwitchScript.seen != -1) RaiseInterrupt(SYSREQ_SCREEN_SWITCH_SCRIPT);
}

}  // namespace

bool StretchScreenOn() { return presenter.stretchScreen.load() != 0; }

void SetStretchScreen(Presenter& presenter, platform::WindowSystem& window, bool on) {
  if ((presenter.stretchScreen.load() != 0) == on) return;
  presenter.stretchScreen = on ? 1 : 0;
  if (on) {
    {
      std::lock_guard lock(placementMutex);
      windowedPlacement = {window.WindowRect(), window.IsMaximized()};
    }
    window.SetStyle(kFullScreenWindowStyle);
    window.Maximize();
    RecordWindowSizes(presenter, 0, 0);
  } else {
    // The windowed style the window had, sizing frame included.
    const std::uint32_t style = displayModeSwitcher.windowedStyle.load();
    window.SetStyle(style);
    window.Restore();
    Placement placement;
    {
      std::lock_guard lock(placementMutex);
      placement = windowedPlacement;
    }
    if (placement.maximized) {
      window.Maximize();
    } else {
      PlaceWindow(window, placement.rect);
    }
    const platform::Rect frame = window.FrameFor(style);
    {
      CountedLockHold hold(presenter.lock);
      presenter.windowStyle = style;
    }
    RecordWindowSizes(presenter, frame.left + frame.right, frame.top + frame.bottom);
  }
  Relayout(window);
}

bool ShowStretchTitleBar(Presenter& presenter, bool show) {
  platform::WindowSystem* window;
  {
    CountedLockHold hold(presenter.lock);
    window = presenter.window;
  }
  if (window == nullptr) return false;
  if (show) {
    if (presenter.stretchScreen.load() != 1 || presenter.titleBarShown.load() != 0) return false;
    window->ShowTitleBar(systemConfig.gameTitle, presenter.titleBarHeight);
    presenter.titleBarShown = 1;
    return true;
  }
  if (presenter.titleBarShown.load() == 0) return false;
  window->HideTitleBar();
  presenter.titleBarShown = 0;
  return true;
}

void HandleTitleBarAction(platform::WindowSystem& window, platform::TitleBarAction action) {
  switch (action) {
    case platform::TitleBarAction::Windowed:
      return LeaveStretchScreenByTitleBar(window);
    case platform::TitleBarAction::Minimize:
      ShowStretchTitleBar(presenter, false);
      window.Minimize();
      StopSkipKey();
      return;
    case platform::TitleBarAction::Close:
      return HandleClose(window);
  }
}

void FollowPointerForTitleBar(platform::WindowSystem& window) {
  const bool wanted = useDirectX.load() != 0 && PresenterHasDevice(presenter) &&
                      StretchScreenOn() && PointerInTopStrip(window, presenter.titleBarHeight);
  const bool shown = presenter.titleBarShown.load() != 0;
  if (wanted != shown) RequestTitleBarShown(wanted);
}

void TitleBarHoverThread() {
  CountedWorker counted;
  while (!WorkersStopping()) {
    if (platform::WindowSystem* window = mainWindow) FollowPointerForTitleBar(*window);
    platform::SleepMs(10);
  }
  if (presenter.titleBarShown.load() != 0) RequestTitleBarShown(false);
}

}  // namespace ruvo
