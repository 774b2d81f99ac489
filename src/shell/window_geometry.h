// Where the game picture stands in the main window's client area.
#pragma once

#include <cstdint>

namespace ruvo {

struct PictureRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// The rectangle of the client area the picture is drawn in; written and read under presentLock.
extern PictureRect pictureRect;

}  // namespace ruvo
