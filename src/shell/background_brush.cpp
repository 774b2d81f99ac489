#include "shell/background_brush.h"

namespace ruvo {

namespace {

std::atomic<bool> brushIsPicture{false};
std::atomic<std::uint32_t> backgroundColor{0};

}  // namespace

void ApplyBackgroundBrush(DisplayManager&, bool pattern) { brushIsPicture = pattern; }

void SetBackgroundColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  backgroundColor = static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
  brushIsPicture = false;
}

bool BackgroundBrushIsPicture() { return brushIsPicture.load(); }
std::uint32_t BackgroundColor() { return backgroundColor.load(); }

}  // namespace ruvo
