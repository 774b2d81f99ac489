#include "graphics/transformed_picture.h"

namespace ruvo {

bool TurnsPicture(const SurfaceTransform& transform) {
  return static_cast<long long>(transform.angleDegrees) % 360 != 0;
}

bool RenderTransformedPicture(const ImageSurface& source, const SurfaceTransform& transform,
                              ImageSurface& out, int& width, int& height) {
  ImageSurface rendered;
  bool ok = false;
  if (TurnsPicture(transform) && IsDecodedSurface(source) && !HasMask(source)) {
    ImageSurface masked;
    CloneSurface(masked, source);
    AddOpaqueMask(masked);
    ok = TransformSurface(rendered, masked, &width, &height, transform);
  } else {
    ok = TransformSurface(rendered, source, &width, &height, transform);
  }
  // `source` may be the picture `out` holds: it is replaced only once the rendering is done.
  out = std::move(rendered);
  if (!ok) width = height = 0;
  return ok;
}

}  // namespace ruvo
