// Rectangles of pixels (left and top inside, right and bottom outside), as the window uses them.
#pragma once

#include "platform/window.h"

namespace ruvo {

using Rect = platform::Rect;

}  // namespace ruvo
