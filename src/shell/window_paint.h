// Painting the main window: the composed frame into the picture rectangle, with or without the
// accelerated presenter.
#pragma once

#include "platform/window.h"

namespace ruvo {

// On the user-interface thread, under presentLock.
void PaintMainWindow(platform::WindowSystem& window);

}  // namespace ruvo
