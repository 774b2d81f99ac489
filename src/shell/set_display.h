// The script's choice between the window and full screen: with software painting a display-mode
// change, with accelerated presentation the stretch screen. The main window is first shown here.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace ruvo {

struct Runtime;

// `mode` 0 windowed, any other value full screen.
void SetDisplay(Runtime& rt, platform::WindowSystem& window, std::int32_t mode);

}  // namespace ruvo
