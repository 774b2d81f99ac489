// Rendering a picture through a source rectangle, a scale and a turn for the commands that make
// transformed copies of objects and CG buffers.
#pragma once

#include "graphics/image_surface.h"
#include "graphics/surface_transform.h"

namespace ruvo {

// Whether the transform turns the picture (its angle is not a whole number of turns).
bool TurnsPicture(const SurfaceTransform& transform);

// Renders `source` into `out` (replacing what it held) and gives the rendered size. A turned
// decoded picture without mask is drawn as if it had an opaque one, so that the corners the turn
// uncovers come out transparent; the opaque mask goes on a private copy, never on `source`, which
// other states and buffers may share. False, with `out` empty, when nothing could be rendered.
bool RenderTransformedPicture(const ImageSurface& source, const SurfaceTransform& transform,
                              ImageSurface& out, int& width, int& height);

}  // namespace ruvo
