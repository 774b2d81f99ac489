// Where the game picture lies in the client area: letterboxed, never distorted, and the mappings
// between game and client coordinates through that rectangle.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace ruvo {

struct PictureRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool operator==(const PictureRect&) const = default;
};

// Sizes are {x = width, y = height}, as the window system gives them.
using PixelSize = platform::Point;

// value × numerator / denominator in whole pixels, truncated towards zero, exact where the
// floating-point form would come out a hair below a whole number; 0 for a zero denominator.
std::int32_t ScalePixels(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

// The picture rectangle for a game of size `game` in a client area of size `client`. With
// `mayGrow` (accelerated presentation) the picture fills the client area in one dimension; without,
// it is never larger than the game size and is centred. True when the width limits the picture. A
// game size with a zero side gives an empty rectangle.
bool FitPictureRect(PixelSize game, PixelSize client, bool mayGrow, PictureRect& out);

// Game to client coordinates and back, truncated towards zero. An empty game size maps every game
// point onto the rectangle's corner; while the picture rectangle is empty (a minimised window) no
// client point lies on the picture and the game point is (-1, -1), outside the game area.
platform::Point GamePointToClient(const PictureRect& picture, PixelSize game,
                                  platform::Point point);
platform::Rect GameRectToClient(const PictureRect& picture, PixelSize game,
                                const platform::Rect& rect);
platform::Point ClientPointToGame(const PictureRect& picture, PixelSize game,
                                  platform::Point point);

}  // namespace ruvo
