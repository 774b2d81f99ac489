// Turned and transformed copies of pictures.
#pragma once

#include <cstdint>

#include "graphics/image_surface.h"

namespace ruvo {

// Width and height of the box around a w x h picture turned by `angleDegrees`, computed in single
// precision: trunc(|h sin r| + |w cos r| + 0.5) and trunc(|h cos r| + |w sin r| + 0.5).
struct RotatedSize {
  int width = 0;
  int height = 0;
};
RotatedSize RotatedSizeOf(int width, int height, double angleDegrees);

// Turns the logical picture of `src` counter-clockwise on the screen by whole degrees, nearest
// pixel in 10-bit fixed point, into a new packed picture with a mask (0 outside the turned picture)
// that replaces `dst`. False, with `dst` as it was, for an empty or screen-buffer source.
bool RotateSurface(const ImageSurface& src, ImageSurface& dst, int angleDegrees);

struct SurfaceTransform {
  int width = 0, height = 0;                            // the source rectangle's drawn size
  int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // in the stored block, y from the top
  double angleDegrees = 0;                              // clockwise on the screen
  // 0 nearest, 1 default, 2 low quality, 3 high quality, 4 bilinear, 5 bicubic, 6 high-quality
  // bilinear, 7 high-quality bicubic; other values take the default.
  int interpolation = 1;
};

// Renders the source rectangle scaled to width x height into the top-left corner of a new decoded
// picture of the turned size, turned clockwise about the rectangle's centre (not at all when the
// whole degrees are a multiple of 360); what falls outside is lost. The picture gets a mask
// (transparent where nothing was drawn) when the source is a decoded picture with a mask. On
// success it replaces `dst` and its size goes to outWidth/outHeight; on failure `dst` is released.
bool TransformSurface(ImageSurface& dst, const ImageSurface& src, int* outWidth, int* outHeight,
                      const SurfaceTransform& transform);

}  // namespace ruvo
