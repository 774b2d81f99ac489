/*
 * Computes where the game picture sits in the client area and converts coordinates through that
 * rectangle. FitPictureRect produces the rectangle, and the mapping functions take it together
 * with the same game size. All scaling goes through ScalePixels, so they share its rounding.
 */
#include "graphics/picture_rect.h"

#include <algorithm>

namespace ruvo {
std::int32_t ScalePixels(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return 0;
  return static_cast<std::int32_t>(value * numerator / denominator);
}

bool FitPictureRect(PixelSize game, PixelSize client, bool mayGrow, PictureRect& out) {
  const std::int64_t gw = game.x, gh = game.y, cw = client.x, ch = client.y;
  if (gw <= 0 || gh <= 0) {
    out = {};
    return false;
  }
  if (mayGrow) {
    // Full height is tried first. An 800 x 600 game in a 1920 x 1080 client gets w = 1440 and x =
    // 240; in a 1000 x 1000 client 1333 is too wide, so the width is filled instead, with h = 750
    // and y = 125.
    const std::int32_t w = ScalePixels(ch, gw, gh);
    if (cw >= w) {
      out = {static_cast<std::int32_t>((cw - w) / 2), 0, w, static_cast<std::int32_t>(ch)};
      return false;
    }
    const std::int32_t h = ScalePixels(cw, gh, gw);
    out = {0, static_cast<std::int32_t>((ch - h) / 2), static_cast<std::int32_t>(cw), h};
    return true;
  }
  std::int32_t h = static_cast<std::int32_t>(std::min(gh, ch));
  std::int32_t w = ScalePixels(h, gw, gh);
  // An 800 x 600 game in a 700 x 650 client starts with h = 600 and w = 800; 700 is less than 800,
  // so the width limits and the size becomes 700 x 525.
  const bool widthLimits = std::min(gw, cw) < w;
  if (widthLimits) {
    w = static_cast<std::int32_t>(std::min(gw, cw));
    h = ScalePixels(w, gh, gw);
  }
  out = {static_cast<std::int32_t>((cw - w) / 2), static_cast<std::int32_t>((ch - h) / 2), w, h};
  return widthLimits;
}

platform::Point GamePointToClient(const PictureRect& picture, PixelSize game,
                                  platform::Point point) {
  return {ScalePixels(point.x, picture.w, game.x) + picture.x,
          ScalePixels(point.y, picture.h, game.y) + picture.y};
}

platform::Rect GameRectToClient(const PictureRect& picture, PixelSize game,
                                const platform::Rect& rect) {
  const platform::Point topLeft = GamePointToClient(picture, game, {rect.left, rect.top});
  // The far corner is mapped as a point instead of scaling the size, so rectangles that share an
  // edge in the game still share it in the client.
  const platform::Point bottomRight = GamePointToClient(picture, game, {rect.right, rect.bottom});
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

platform::Point ClientPointToGame(const PictureRect& picture, PixelSize game,
                                  platform::Point point) {
  if (picture.w <= 0 || picture.h <= 0 || game.x <= 0 || game.y <= 0) return {-1, -1};
  return {ScalePixels(point.x - picture.x, game.x, picture.w),
          ScalePixels(point.y - picture.y, game.y, picture.h)};
}

}  // namespace ruvo
