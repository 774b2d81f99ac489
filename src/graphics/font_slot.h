// A font slot as the configuration holds it; the font made for it at run time is kept by the font
// manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bgr_color.h"

namespace ruvo {

constexpr std::size_t kFontSlotCount = 50;

struct FontSlot {
  std::int32_t height;  // 0 = unused slot
  std::int32_t width;
  std::int32_t weight;
  std::int32_t shadowX;
  std::int32_t shadowY;
  std::uint8_t shadowPercent;
  BgrColor shadowColor;
};

}  // namespace ruvo
