// The display objects, CG buffers and masks, and the frame they are composed into.
#pragma once

#include "platform/window.h"

namespace ruvo {

class DisplayManager {};

// Set-up from the configuration once the main window exists.
inline void InitDisplayScene(DisplayManager&, platform::WindowSystem&, int /*gameWidth*/,
                             int /*gameHeight*/) {}

}  // namespace ruvo
