// The 1:1 blits: opaque copies, alpha blends and tone blends.
#include <cstring>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"

namespace ruvo {
namespace {

// BlitAlpha and BlitTone both end here; they differ only in the tone and stage they pass on.
bool BlendDirect(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
                 std::uint8_t alpha, const Tone& tone, ToneStage stage, const BlitReport& report) {
  if (!IsLoaded(dst) || !IsLoaded(src)) return false;
  const auto area = ClipDirect(dst, x, y, src, srcRect, src.header->originX, src.header->originY);
  if (!area) {
    // An area clipped away still counts as success: the caller gets true and an empty rectangle,
    // while false is kept for surfaces that are not loaded.
    ReportEmpty(report);
    return true;
  }
  // One blender serves all rows, so the status read after the loop covers the whole blit.
  RowBlender blender(alpha, tone, stage);
  // Reused from row to row. `mask` may point into it, so that pointer holds only until the next
  // SourceMaskValues call.
  std::vector<std::uint8_t> maskScratch;
  const auto count = static_cast<std::size_t>(area->width);
  for (int row = area->height - 1; row >= 0; --row) {
    const std::uint8_t* colour = PixelRow(src, area->srcY + row) + 3 * area->srcX;
    const std::uint8_t* mask =
        SourceMaskValues(src, area->srcX, area->srcY + row, count, maskScratch);
    blender.Blend(PixelRow(dst, area->dstY + row) + 3 * area->dstX, colour, mask, count);
  }
  Report(report, Covered(*area), blender.Status());
  return true;
}

}  // namespace

bool BlitCopyRect(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
                  BlitReport report) {
  if (!IsLoaded(dst) || !IsLoaded(src)) return false;
  // With origins of 0, srcRect counts from the stored block itself, unlike in BlendDirect.
  const auto area = ClipDirect(dst, x, y, src, srcRect, 0, 0);
  if (!area) {
    ReportEmpty(report);
    return true;
  }
  for (int row = area->height - 1; row >= 0; --row) {
    // Pixels take three bytes. The two ranges of a row may overlap when source and destination
    // share pixels, which memmove allows and memcpy does not.
    std::memmove(PixelRow(dst, area->dstY + row) + 3 * area->dstX,
                 PixelRow(src, area->srcY + row) + 3 * area->srcX,
                 3 * static_cast<std::size_t>(area->width));
  }
  Report(report, Covered(*area), blit_status::kReplaced);
  return true;
}

bool BlitAlpha(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
               std::uint8_t alpha, BlitReport report) {
  return BlendDirect(dst, x, y, src, srcRect, alpha, Tone{}, ToneStage::Source, report);
}

bool BlitTone(ImageSurface& dst, int x, int y, const ImageSurface& src, const Rect& srcRect,
              std::uint8_t alpha, const Tone& tone, ToneStage stage, BlitReport report) {
  return BlendDirect(dst, x, y, src, srcRect, alpha, tone, stage, report);
}

bool CopyWholeImage(ImageSurface& dst, const ImageSurface& src) {
  // Surfaces with a mask are refused because only the colour pixels are copied below.
  if (!IsLoaded(dst) || !IsLoaded(src) || HasMask(dst) || HasMask(src)) return false;
  if (StoredWidth(dst) != StoredWidth(src) || StoredHeight(dst) != StoredHeight(src)) return false;
  // One move takes all rows, using dst's stride and height for both surfaces; the size check above
  // is what permits that. Origins are neither compared nor copied.
  std::memmove(dst.pixels, src.pixels, Stride(dst) * static_cast<std::size_t>(StoredHeight(dst)));
  return true;
}

}  // namespace ruvo
