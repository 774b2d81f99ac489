// Where a command that puts a new picture into a display object puts it, and the defaults of a
// state that has just received its picture. The loading, animation and text-object commands share
// them.
#pragma once

#include "graphics/display_manager.h"
#include "graphics/surface_transform.h"

namespace ruvo {

// Adds the screen rectangle of the state's picture (if any) to the dirty rectangle.
void InvalidateStatePicture(DisplayManager& m, const ObjStateFields& s);

enum class LoadTarget : std::uint8_t { Front, Back };

// The front when the object's visibility changed at the last commit, its back holds no picture and
// its front does (the new picture then replaces the shown one directly); otherwise the back.
LoadTarget ChooseLoadState(const DisplayObject& o);

// Under drawLock: empties the state ChooseLoadState picks and returns it, invalidating what it
// covered. Filling the back also empties the front of an object that was not visible before, unless
// `keepFront` is set (text and number objects).
ObjState& SelectLoadState(DisplayManager& m, DisplayObject& o, bool keepFront);

// The defaults of a state that now holds a width x height picture: drawn whole at (0, 0), opaque,
// neutral tone, no animation, no tween, and the transform it was rendered with (`rendered`; null
// for a picture taken as it is: its whole rectangle, angle 0, interpolation 2).
void ResetLoadedState(ObjState& s, int width, int height, const SurfaceTransform* rendered);

// The state shows the CG buffer of its first pattern, borrowed; with `setRects` its rectangles
// become the picture's whole size. Nothing for a pattern whose buffer is not one of the manager's.
void LinkFirstPattern(DisplayManager& m, ObjState& s, bool setRects);

}  // namespace ruvo
