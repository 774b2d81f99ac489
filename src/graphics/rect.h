// Rectangles of pixels (left and top inside, right and bottom outside), as the window uses them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/window.h"

namespace ruvo {

using Rect = platform::Rect;

// Script rectangles may lie anywhere in the 32-bit range: their sizes and the coordinates derived
// from them are taken in 64 bits.
constexpr std::int64_t WideWidth(const Rect& r) { return std::int64_t{r.right} - r.left; }
constexpr std::int64_t WideHeight(const Rect& r) { return std::int64_t{r.bottom} - r.top; }

// A derived coordinate held inside the int range.
constexpr int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// A rectangle from 64-bit edges, each held inside the int range.
constexpr Rect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right,
                           std::int64_t bottom) {
  return {ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)};
}

}  // namespace ruvo
