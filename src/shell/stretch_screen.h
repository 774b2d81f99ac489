// The stretch screen, accelerated presentation's full screen: the borderless window maximised over
// the whole display. While it is on, a title bar appears over its top edge when the pointer gets
// there.
#pragma once

#include <cstdint>

#include "graphics/presenter.h"
#include "platform/window.h"

namespace ruvo {

bool StretchScreenOn();
// Turns the stretch screen on or off; nothing happens when it already is as asked. Off brings back
// the windowed style and the window's place from before.
void SetStretchScreen(Presenter& presenter, platform::WindowSystem& window, bool on);

// Shows the title bar (only over the stretch screen, once) or hides it; on the user-interface
// thread. True when it did.
bool ShowStretchTitleBar(Presenter& presenter, bool show);
// What the player did on the title bar (user-interface thread).
void HandleTitleBarAction(platform::WindowSystem& window, platform::TitleBarAction action);

// One round of TitleBarHoverThread: the bar is shown while the pointer lies in the top strip of the
// stretch screen, and hidden otherwise.
void FollowPointerForTitleBar(platform::WindowSystem& window);

}  // namespace ruvo
