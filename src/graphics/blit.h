// Software blits onto ImageSurface pixels. Source rectangles are in logical picture coordinates (y
// from the top): the stored block begins at the header's origin, so the rectangle is moved by
// -origin and clipped to the stored block, a part cut off on the left or top moving the destination
// point along. The weight of a source pixel is alpha, or alpha * mask / 256 when the source has a
// mask; a weight of 0 draws nothing and 255 replaces (BlendPixel). Every blit returns false when
// the destination or the source is empty and true otherwise; `outRect` receives the destination
// rectangle covered ((0, 0, 0, 0) when none) and `status` one of blit_status.
#pragma once

#include <cstdint>

#include "graphics/blend.h"
#include "graphics/image_surface.h"
#include "graphics/mask_image.h"
#include "graphics/rect.h"
#include "graphics/tone.h"

namespace ruvo {

// Where the tone of a tone blit applies.
enum class ToneStage : std::uint8_t {
  Source = 0,       // to the source pixel, which is then blended
  Destination = 1,  // to the destination pixel after blending (full-screen transitions)
};

struct BlitReport {
  Rect* outRect = nullptr;
  std::uint8_t* status = nullptr;
};

// Opaque copy of colour only, without origin, alpha, mask or tone; clipped to both surfaces.
bool BlitCopyRect(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
                  BlitReport report = {});
bool BlitAlpha(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
               std::uint8_t alpha, BlitReport report = {});
bool BlitTone(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
              std::uint8_t alpha, const Tone& tone, ToneStage stage, BlitReport report = {});

// Scaled, nearest pixel: the source rectangle is drawn into the destination rectangle; pixels
// outside `clip` (when given) are left alone.
bool BlitScaled(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                const Rect& srcRect, std::uint8_t alpha, const Rect* clip, BlitReport report = {});
bool BlitScaledTone(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                    const Rect& srcRect, std::uint8_t alpha, const Tone& tone, ToneStage stage,
                    const Rect* clip, BlitReport report = {});
// Scaled, interpolating between each source pixel and its right, lower and lower-right neighbours.
bool BlitSmooth(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                const Rect& srcRect, std::uint8_t alpha, const Rect* clip, BlitReport report = {});
bool BlitSmoothTone(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                    const Rect& srcRect, std::uint8_t alpha, const Tone& tone, ToneStage stage,
                    const Rect* clip, BlitReport report = {});

// Mask transition: the weight of each pixel comes from the mask image value at the pixel's position
// minus (maskX, maskY), the progress (0..255) and the sharpness.
struct MaskTransition {
  const MaskImage* mask = nullptr;
  int maskX = 0;
  int maskY = 0;
  int sharpness = 0;
  int progress = 0;
};
bool BlitMask(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
              const MaskTransition& transition, BlitReport report = {});
// As BlitMask; partly blended pixels also get the tone, scaled by how far they are from either end.
bool BlitMaskTone(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
                  const MaskTransition& transition, const Tone& tone, ToneStage stage,
                  BlitReport report = {});

// Copies every pixel of a surface of the same stored size; both must be loaded and without mask.
bool CopyWholeImage(ImageSurface& dst, const ImageSurface& src);

}  // namespace ruvo
