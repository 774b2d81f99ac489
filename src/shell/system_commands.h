// What the items of the system menu do, and the setting commands the window accepts without an
// item.
#pragma once

#include <string>

#include "platform/window.h"

namespace ruvo {

struct Runtime;

// Carries out system command `id` on the user-interface thread; `byMouse`: chosen with the mouse.
void RunSystemCommand(Runtime& rt, platform::WindowSystem& window, int id, bool byMouse);

// The forced-exit question (`text`, game code page): Yes ends the game at once.
void AskForcedExit(Runtime& rt, platform::WindowSystem& window, const std::string& text);

// Debug auto-advance off, its items unchecked.
void TurnOffAutoEnter(Runtime& rt);

}  // namespace ruvo
