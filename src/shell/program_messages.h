// The program's own message boxes: texts in the configured language, the game title as caption.
#pragma once

#include <string>
#include <string_view>

#include "platform/window.h"

namespace ruvo {

struct Runtime;

// A text of the program's own in the configured language, in the game code page.
std::string InConfiguredLanguage(Runtime& rt, std::string_view japanese, std::string_view english);
std::string GameTitle(Runtime& rt);

platform::MessageBoxAnswer Ask(Runtime& rt, platform::WindowSystem& window, const std::string& text,
                               platform::MessageBoxAnswer defaultAnswer);
void Tell(Runtime& rt, platform::WindowSystem& window, const std::string& text);

// Accelerated presentation could not start; the game paints without it.
void TellPresenterFailed(Runtime& rt, platform::WindowSystem& window);

}  // namespace ruvo
