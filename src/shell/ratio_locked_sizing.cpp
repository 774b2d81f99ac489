#include "shell/ratio_locked_sizing.h"

#include <algorithm>
#include <limits>

namespace ruvo {
namespace {

// The part of the window that stays inside the work area whatever the drag.
constexpr int kInsideStrip = 2;

struct SizeRange {
  int smallest;
  int largest;
};

int Limit(int value, SizeRange range) {
  return std::min(std::max(value, range.smallest), range.largest);
}

platform::Rect Transposed(const platform::Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
PixelSize Transposed(PixelSize size) { return {size.y, size.x}; }

// A drag of the left or right side: the width within its range, the client height following the
// client width and the width recomputed from it; the top and the other side stay.
platform::Rect SideDrag(PixelSize game, PixelSize frame, SizeRange widths,
                        const platform::Rect& current, const platform::Rect& proposed, bool left,
                        const platform::Rect& work) {
  const int width = Limit(proposed.Width(), widths);
  const int clientHeight = ScalePixels(width - frame.x, game.y, game.x);
  const int aspectWidth = ScalePixels(clientHeight, game.x, game.y) + frame.x;
  platform::Rect r{0, current.top, 0, current.top + clientHeight + frame.y};
  if (left) {
    r.right = current.right;
    r.left = std::min(r.right - aspectWidth, work.right - kInsideStrip);
  } else {
    r.left = current.left;
    r.right = std::max(r.left + aspectWidth, work.left + kInsideStrip);
  }
  return r;
}

}  // namespace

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
  const PixelSize frame = limits.frameExtra;
  const int fw = frame.x, fh = frame.y;

  const int minClientWidth = 6 * limits.captionButtonWidth;
  const int minWidth = minClientWidth + fw;
  const int minHeight = ScalePixels(minClientWidth, gh, gw) + fh;
  int maxWidth = std::numeric_limits<int>::max();
  int maxHeight = std::numeric_limits<int>::max();
  if (limits.limitToGameSize) {
    // The window for the game size, reduced to the work area with the aspect kept.
    maxWidth = gw + fw;
    maxHeight = gh + fh;
    if (maxHeight > limits.workArea.Height()) {
      maxHeight = limits.workArea.Height();
      maxWidth = ScalePixels(maxHeight - fh, gw, gh) + fw;
    }
    if (maxWidth > limits.workArea.Width()) {
      maxWidth = limits.workArea.Width();
      maxHeight = ScalePixels(maxWidth - fw, gh, gw) + fh;
    }
  }

  if (edge == SizingEdge::Left || edge == SizingEdge::Right) {
    return SideDrag(limits.game, frame, {minWidth, maxWidth}, current, proposed,
                    edge == SizingEdge::Left, limits.workArea);
  }
  // A top or bottom drag is a left or right drag with the axes swapped.
  return Transposed(SideDrag(Transposed(limits.game), Transposed(frame), {minHeight, maxHeight},
                             Transposed(current), Transposed(proposed), edge == SizingEdge::Top,
                             Transposed(limits.workArea)));
}

}  // namespace ruvo
