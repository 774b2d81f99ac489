// The window's background brush: what the client area shows where no picture is drawn (around a
// shaken or letterboxed picture, and what a closing dialog uncovers).
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/display_manager.h"

namespace ruvo {

// The picture (the display manager's first screen image), or the solid background colour.
void ApplyBackgroundBrush(DisplayManager& manager, bool pattern);
// Stores the background colour and applies the solid brush at once.
void SetBackgroundColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

bool BackgroundBrushIsPicture();
std::uint32_t BackgroundColor();  // 0x00RRGGBB

}  // namespace ruvo
