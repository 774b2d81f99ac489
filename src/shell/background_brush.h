// The window's background brush: what the client area shows where no picture is drawn (around a
// letterboxed or shaken picture). The caller holds drawLock.
#pragma once

#include <cstdint>

#include "graphics/display_manager.h"

namespace ruvo {

struct Runtime;

// `pattern`: while a dialog over the picture closes, what it uncovers shows the picture; otherwise
// the solid background colour.
void ApplyBackgroundBrush(DisplayManager& manager, bool pattern);
// Stores the display manager's background colour and applies the solid brush at once.
void SetBackgroundColor(Runtime& rt, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace ruvo
