// The steps of ComposeFrame; each runs with drawLock and presentLock held.
#pragma once

#include "graphics/display_manager.h"

namespace ruvo {

// Draws the object groups in ascending order into the frame and work surfaces, runs the group
// blits and commits back states over front states where they are due.
void DrawObjectGroups(DisplayManager& m);
// Blends the new picture (the work surface) of a running full-screen transition onto the frame.
void DrawTransitionBlit(DisplayManager& m);
// Puts the changed part of the frame into the window.
void PresentComposedFrame(DisplayManager& m);
// Puts the whole frame into the window again (the paint message): a lost accelerated device is
// reset and its texture filled again first; `eraseClient` repaints the whole client area in
// software, the background around the picture included. The caller holds presentLock.
void RepaintFrame(DisplayManager& m, bool eraseClient);

// Draws the state's picture by the blit its properties select: scaled or rotated pictures over
// drawDest from drawScr inside `clip`, 1:1 pictures from `sourceClip` at the clip's corner. Returns
// the rectangle drawn.
platform::Rect DrawObjState(ImageSurface& target, const ObjState& s, const platform::Rect& clip,
                            const platform::Rect& sourceClip);

// The mask of slot `maskNo`; an empty mask for a number outside the slots.
const MaskImage& MaskOfSlot(const DisplayManager& m, int maskNo);

}  // namespace ruvo
