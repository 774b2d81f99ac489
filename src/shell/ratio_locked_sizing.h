// The size the player may drag the main window to: the client area keeps the game's aspect, stays
// between a smallest and (with software painting) a largest size, and the window keeps a strip
// inside the work area.
#pragma once

#include "graphics/picture_rect.h"
#include "platform/window.h"

namespace ruvo {

enum class SizingEdge { Left, Right, Top, Bottom };

struct SizingLimits {
  PixelSize game;
  PixelSize frameExtra;  // window size minus client size under the windowed style
  int captionButtonWidth = 0;
  platform::Rect workArea;
  // Software painting never shows the picture larger than the game size: neither grows the window.
  bool limitToGameSize = false;
};

// The side a drag moved from `before` to `after`. A change of width counts as a left or right drag
// (a corner drag too), else a change of height as a top or bottom drag.
SizingEdge DraggedEdge(const platform::Rect& before, const platform::Rect& after);

// The window rectangle for the proposal `proposed` of a drag of `edge`, `current` being the window
// before the drag. A left or right drag keeps the top and the opposite side, a top or bottom drag
// the left side and the opposite edge. A game size with a zero side leaves the proposal as it is.
platform::Rect AspectLockedWindowRect(const SizingLimits& limits, const platform::Rect& current,
                                      const platform::Rect& proposed, SizingEdge edge);

}  // namespace ruvo
