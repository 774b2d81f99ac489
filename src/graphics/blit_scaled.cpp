// Scaled blits, nearest pixel, driven by the destination: each destination row and column takes the
// source row and column a running sum of the scale factor has reached.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"

namespace ruvo {
namespace {

// Script rectangles may lie anywhere in the 32-bit range; derived coordinates are kept in 64 bits.
std::int64_t TruncateCoordinate(double v) {
  return static_cast<std::int64_t>(std::clamp(v, -1e15, 1e15));
}

struct ScaledArea {
  std::int64_t dstLeft, dstTop, dstRight, dstBottom;
  std::int64_t srcLeft, srcTop, srcRight, srcBottom;  // in the stored block
  double scaleX, scaleY;                              // source pixels per destination pixel
};

// The source rectangle clipped to the stored block (the destination shrinking by the cut divided
// by the scale), then the destination rectangle clipped to the destination (the source shrinking
// by the cut times the scale).
std::optional<ScaledArea> ClipScaled(const ImageSurface& dst, const Rect& dstRect,
                                     const ImageSurface& src, const Rect& srcRect) {
  const std::int64_t dstWidth = std::int64_t{dstRect.right} - dstRect.left;
  const std::int64_t dstHeight = std::int64_t{dstRect.bottom} - dstRect.top;
  const std::int64_t srcWidth = std::int64_t{srcRect.right} - srcRect.left;
  const std::int64_t srcHeight = std::int64_t{srcRect.bottom} - srcRect.top;
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return std::nullopt;
  ScaledArea a{dstRect.left,
               dstRect.top,
               dstRect.right,
               dstRect.bottom,
               std::int64_t{srcRect.left} - src.header->originX,
               std::int64_t{srcRect.top} - src.header->originY,
               std::int64_t{srcRect.right} - src.header->originX,
               std::int64_t{srcRect.bottom} - src.header->originY,
               static_cast<double>(srcWidth) / static_cast<double>(dstWidth),
               static_cast<double>(srcHeight) / static_cast<double>(dstHeight)};
  const std::int64_t storedWidth = StoredWidth(src), storedHeight = StoredHeight(src);
  if (a.srcLeft < 0) a.dstLeft += TruncateCoordinate(-a.srcLeft / a.scaleX), a.srcLeft = 0;
  if (a.srcTop < 0) a.dstTop += TruncateCoordinate(-a.srcTop / a.scaleY), a.srcTop = 0;
  if (a.srcRight > storedWidth)
    a.dstRight -= TruncateCoordinate((a.srcRight - storedWidth) / a.scaleX),
        a.srcRight = storedWidth;
  if (a.srcBottom > storedHeight)
    a.dstBottom -= TruncateCoordinate((a.srcBottom - storedHeight) / a.scaleY),
        a.srcBottom = storedHeight;
  const std::int64_t width = StoredWidth(dst), height = StoredHeight(dst);
  if (a.dstLeft < 0) a.srcLeft += TruncateCoordinate(-a.dstLeft * a.scaleX), a.dstLeft = 0;
  if (a.dstTop < 0) a.srcTop += TruncateCoordinate(-a.dstTop * a.scaleY), a.dstTop = 0;
  if (a.dstRight > width)
    a.srcRight -= TruncateCoordinate((a.dstRight - width) * a.scaleX), a.dstRight = width;
  if (a.dstBottom > height)
    a.srcBottom -= TruncateCoordinate((a.dstBottom - height) * a.scaleY), a.dstBottom = height;
  if (a.dstRight <= a.dstLeft || a.dstBottom <= a.dstTop || a.srcRight <= a.srcLeft ||
      a.srcBottom <= a.srcTop) {
    return std::nullopt;
  }
  return a;
}

// Source index of each of `count` steps: first + the integer part of a running sum of `step`,
// kept inside [first, last].
std::vector<int> StepIndices(std::int64_t count, double step, std::int64_t first,
                             std::int64_t last) {
  std::vector<int> indices(static_cast<std::size_t>(count));
  double sum = 0;
  for (auto& index : indices) {
    index = static_cast<int>(std::min(first + static_cast<std::int64_t>(sum), last));
    sum += step;
  }
  return indices;
}

bool BlendScaled(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                 const Rect& srcRect, std::uint8_t alpha, const Tone& tone, ToneStage stage,
                 const Rect* clip, const BlitReport& report) {
  if (!IsLoaded(dst) || !IsLoaded(src)) return false;
  const auto area = ClipScaled(dst, dstRect, src, srcRect);
  if (!area) {
    ReportEmpty(report);
    return true;
  }
  const Rect covered{static_cast<int>(area->dstLeft), static_cast<int>(area->dstTop),
                     static_cast<int>(area->dstRight), static_cast<int>(area->dstBottom)};
  const std::vector<int> columns =
      StepIndices(area->dstRight - area->dstLeft, area->scaleX, area->srcLeft, area->srcRight - 1);
  // Rows go bottom up, so their source rows count down from the bottom of the source rectangle.
  const std::vector<int> rowSteps = StepIndices(area->dstBottom - area->dstTop, area->scaleY, 0,
                                                area->srcBottom - 1 - area->srcTop);
  const Rect visible = VisiblePart(covered, dst, clip);
  RowBlender blender(alpha, tone, stage);
  const auto count = static_cast<std::size_t>(std::max(visible.Width(), 0));
  std::vector<std::uint8_t> colour(3 * count + 1), mask(HasMask(src) ? count : 0);
  const std::size_t maskStep = MaskStep(src);
  const std::size_t firstColumn = static_cast<std::size_t>(visible.left - covered.left);
  int gatheredY = -1;  // the source row the scratch rows hold
  for (int y = covered.bottom - 1; y >= covered.top; --y) {
    if (y < visible.top || y >= visible.bottom || count == 0) continue;
    const int srcY = static_cast<int>(area->srcBottom - 1) -
                     rowSteps[static_cast<std::size_t>(covered.bottom - 1 - y)];
    const std::uint8_t* srcMask = HasMask(src) ? MaskRow(src, srcY) : nullptr;
    if (srcY != gatheredY) {
      // Four bytes a pixel, the fourth overwritten by the next one; a pixel at the end of its row,
      // which may end the plane, takes three.
      const std::uint8_t* srcRow = PixelRow(src, srcY);
      const int lastX = StoredWidth(src) - 1;
      for (std::size_t i = 0; i < count; ++i) {
        const int x = columns[firstColumn + i];
        std::memcpy(colour.data() + 3 * i, srcRow + 3 * static_cast<std::size_t>(x),
                    x < lastX ? 4 : 3);
      }
      if (srcMask) {
        for (std::size_t i = 0; i < count; ++i)
          mask[i] = srcMask[maskStep * static_cast<std::size_t>(columns[firstColumn + i])];
      }
      gatheredY = srcY;
    }
    blender.Blend(PixelRow(dst, y) + 3 * static_cast<std::size_t>(visible.left), colour.data(),
                  srcMask ? mask.data() : nullptr, count);
  }
  Report(report, covered, blender.Status());
  return true;
}

}  // namespace

bool BlitScaled(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                const Rect& srcRect, std::uint8_t alpha, const Rect* clip, BlitReport report) {
  return BlendScaled(dst, dstRect, src, srcRect, alpha, Tone{}, ToneStage::Source, clip, report);
}

bool BlitScaledTone(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                    const Rect& srcRect, std::uint8_t alpha, const Tone& tone, ToneStage stage,
                    const Rect* clip, BlitReport report) {
  return BlendScaled(dst, dstRect, src, srcRect, alpha, tone, stage, clip, report);
}

}  // namespace ruvo
