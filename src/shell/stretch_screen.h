// The stretch screen, accelerated presentation's full screen: the borderless window maximised over
// the whole display. While it is on, a title bar appears over its top edge when the pointer gets
// there.
#pragma once

#include <cstdint>
#include <mutex>

#include "graphics/presenter.h"
#include "platform/window.h"

namespace ruvo {

struct Runtime;

// Where the window was before the stretch screen took it over: its client area in desktop
// coordinates (the frame is the window manager's, and may not be back yet when the window is).
struct StretchPlacement {
  std::mutex mutex;  // guards the fields below
  platform::Rect client;
  bool maximized = false;
};

bool StretchScreenOn(const Presenter& presenter);
// Turns the stretch screen on or off; nothing happens when it already is as asked. Off brings back
// the windowed style and the window's place from before.
void SetStretchScreen(Runtime& rt, platform::WindowSystem& window, bool on);

// Shows the title bar (only over the stretch screen, once) or hides it; on the user-interface
// thread. True when it did.
bool ShowStretchTitleBar(Runtime& rt, bool show);
// Back to the window as the title bar's restore button goes there: the bar hidden, the full-screen
// item enabled again, the window out of the topmost band, and the screen-switch script raised
// when the game has one. The system menu's Restore does the same while the stretch screen is on.
void LeaveStretchScreen(Runtime& rt, platform::WindowSystem& window);
// What the player did on the title bar (user-interface thread).
void HandleTitleBarAction(Runtime& rt, platform::WindowSystem& window,
                          platform::TitleBarAction action);

// One round of TitleBarHoverThread: the bar is shown while the pointer lies in the top strip of the
// stretch screen, and hidden otherwise.
void FollowPointerForTitleBar(Runtime& rt, platform::WindowSystem& window);

}  // namespace ruvo
