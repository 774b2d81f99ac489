/*
 * Corrects a window rectangle during a resize so that the client area keeps the game's aspect.
 * DraggedEdge tells which side moved; AspectLockedWindowRect limits the size along that axis,
 * derives the other dimension from it and holds the opposite side in place. Frame sizes are taken
 * off before scaling and added back after, because the aspect applies to the client area alone.
 */
#include "shell/aspect_sizing.h"

#include <algorithm>
#include <limits>

namespace ruvo {
namespace {

// The part of the window that stays inside the work area whatever the drag.
constexpr int kInsideStrip = 2;

// The largest wins when the limits cross, as they can in a small work area; std::clamp would be
// undefined there.
int Limit(int value, int smallest, int largest) {
  return std::min(std::max(value, smallest), largest);
}

}  // namespace

// Width is compared first, so a corner drag counts as horizontal.
SizingEdge DraggedEdge(const platform::Rect& before, const platform::Rect& after) {
  if (after.Width() != before.Width()) {
    return after.left != before.left ? SizingEdge::Left : SizingEdge::Right;
  }
  return after.top != before.top ? SizingEdge::Top : SizingEdge::Bottom;
}

platform::Rect AspectLockedWindowRect(const SizingLimits& limits, const platform::Rect& current,
                                      const platform::Rect& proposed, SizingEdge edge) {
  const int gw = limits.game.x, gh = limits.game.y;
  if (gw <= 0 || gh <= 0) return proposed;
  const int fw = limits.frameExtra.x, fh = limits.frameExtra.y;

  const int minClientWidth = 6 * limits.captionButtonWidth;
  const int minWidth = minClientWidth + fw;
  const int minHeight = ScalePixels(minClientWidth, gh, gw) + fh;
  int maxWidth = std::numeric_limits<int>::max();
  int maxHeight = std::numeric_limits<int>::max();
  if (limits.limitToGameSize) {
    // The window for the game size, reduced to the work area with the aspect kept.
    maxWidth = gw + fw;
    maxHeight = gh + fh;
    // With a 1280x960 game, a 16x39 frame and a work area 759 high, the client height becomes 720
    // and the window width 960 + 16 = 976.
    if (maxHeight > limits.workArea.Height()) {
      maxHeight = limits.workArea.Height();
      maxWidth = ScalePixels(maxHeight - fh, gw, gh) + fw;
    }
    if (maxWidth > limits.workArea.Width()) {
      maxWidth = limits.workArea.Width();
      maxHeight = ScalePixels(maxWidth - fw, gh, gw) + fh;
    }
  }

  platform::Rect r = proposed;
  const platform::Rect& work = limits.workArea;
  if (edge == SizingEdge::Left || edge == SizingEdge::Right) {
    const int width = Limit(r.Width(), minWidth, maxWidth);
    const int clientHeight = ScalePixels(width - fw, gh, gw);
    // The width is worked out again from the whole-pixel height, so that both dimensions agree.
    const int aspectWidth = ScalePixels(clientHeight, gw, gh) + fw;
    r.top = current.top;
    r.bottom = r.top + clientHeight + fh;
    if (edge == SizingEdge::Left) {
      r.right = current.right;
      // The strip rule comes last and may widen the window past its aspect.
      r.left = std::min(r.right - aspectWidth, work.right - kInsideStrip);
    } else {
      r.left = current.left;
      r.right = std::max(r.left + aspectWidth, work.left + kInsideStrip);
    }
    return r;
  }
  const int height = Limit(r.Height(), minHeight, maxHeight);
  const int clientWidth = ScalePixels(height - fh, gw, gh);
  const int aspectHeight = ScalePixels(clientWidth, gh, gw) + fh;
  r.left = current.left;
  r.right = r.left + clientWidth + fw;
  if (edge == SizingEdge::Top) {
    r.bottom = current.bottom;
    r.top = std::min(r.bottom - aspectHeight, work.bottom - kInsideStrip);
  } else {
    r.top = current.top;
    r.bottom = std::max(r.top + aspectHeight, work.top + kInsideStrip);
  }
  return r;
}

}  // namespace ruvo
