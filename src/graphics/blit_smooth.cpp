// Scaled blits that interpolate. Source pixel (i, j) of the clipped source rectangle covers the
// destination block from trunc(x0 + running sum of i steps of fx) to the next such boundary (the
// same vertically); inside the block the colour and mask are interpolated linearly from the pixel
// towards its right, lower and lower-right neighbours (a neighbour outside the rectangle is the
// pixel itself), in steps of 1/256 of the block.
#include <algorithm>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"

namespace ruvo {
namespace {

// For each destination position from `first` to `last` - 1: the source index whose block holds it
// and the position's offset within the block in 256ths.
struct Spans {
  std::vector<int> index;
  std::vector<int> fraction;
};

// Block boundaries: trunc(start + running sum of `step`), `count` blocks.
std::vector<std::int64_t> BlockBounds(double start, double step, int count) {
  std::vector<std::int64_t> bounds(static_cast<std::size_t>(count) + 1);
  double sum = 0;
  for (auto& bound : bounds) {
    bound = static_cast<std::int64_t>(std::clamp(start + sum, -1e15, 1e15));
    sum += step;
  }
  return bounds;
}

Spans MapSpans(const std::vector<std::int64_t>& bounds, int first, int last) {
  Spans spans;
  std::size_t i = 0;
  for (int p = first; p < last; ++p) {
    while (bounds[i + 1] <= p) ++i;
    spans.index.push_back(static_cast<int>(i));
    spans.fraction.push_back(static_cast<int>((p - bounds[i]) * 256 / (bounds[i + 1] - bounds[i])));
  }
  return spans;
}

int Lerp256(int a, int b, int t) { return a + (((b - a) * t) >> 8); }

// The top and bottom edges of the blocks of one source row across the visible columns: from each
// pixel towards its right neighbour, and from its lower neighbour towards the lower-right one. A
// missing neighbour is the pixel itself.
struct EdgeRows {
  std::vector<std::uint8_t> colourTop, colourBottom, maskTop, maskBottom;

  EdgeRows(std::size_t count, bool withMask)
      : colourTop(3 * count),
        colourBottom(3 * count),
        maskTop(withMask ? count : 0),
        maskBottom(withMask ? count : 0) {}
  bool HasMask() const { return !maskTop.empty(); }

  // Source row y of the stored block; `hasLower` when the row below belongs to the rectangle, which
  // has `columns` columns from `left` on.
  void Fill(const ImageSurface& src, int left, int y, bool hasLower, int columns, const Spans& xs) {
    const std::uint8_t* upper = PixelRow(src, y);
    const std::uint8_t* lower = hasLower ? PixelRow(src, y + 1) : nullptr;
    const std::uint8_t* upperMask = HasMask() ? MaskRow(src, y) : nullptr;
    const std::uint8_t* lowerMask = HasMask() && hasLower ? MaskRow(src, y + 1) : nullptr;
    const std::size_t maskStep = MaskStep(src);
    for (std::size_t c = 0; c < xs.index.size(); ++c) {
      const int i = xs.index[c], tu = xs.fraction[c];
      const auto x = static_cast<std::size_t>(left + i);
      const bool hasRight = i + 1 < columns;
      const std::size_t xr = hasRight ? x + 1 : x;
      const std::uint8_t* p = upper + 3 * x;
      const std::uint8_t* r = upper + 3 * xr;
      const std::uint8_t* l = lower ? lower + 3 * x : p;
      const std::uint8_t* lr = lower && hasRight ? lower + 3 * xr : p;
      for (int ch = 0; ch < 3; ++ch) {
        colourTop[3 * c + ch] = static_cast<std::uint8_t>(Lerp256(p[ch], r[ch], tu));
        colourBottom[3 * c + ch] = static_cast<std::uint8_t>(Lerp256(l[ch], lr[ch], tu));
      }
      if (upperMask) {
        const int mp = upperMask[maskStep * x];
        maskTop[c] = static_cast<std::uint8_t>(Lerp256(mp, upperMask[maskStep * xr], tu));
        const int ml = lowerMask ? lowerMask[maskStep * x] : mp;
        maskBottom[c] = static_cast<std::uint8_t>(
            Lerp256(ml, lowerMask && hasRight ? lowerMask[maskStep * xr] : mp, tu));
      }
    }
  }
};

bool BlendSmooth(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                 const Rect& srcRect, std::uint8_t alpha, const Tone& tone, ToneStage stage,
                 const Rect* clip, const BlitReport& report) {
  if (!IsLoaded(dst) || !IsLoaded(src)) return false;
  const std::int64_t dstWidth = std::int64_t{dstRect.right} - dstRect.left;
  const std::int64_t dstHeight = std::int64_t{dstRect.bottom} - dstRect.top;
  const std::int64_t srcLeft = std::int64_t{srcRect.left} - src.header->originX;
  const std::int64_t srcTop = std::int64_t{srcRect.top} - src.header->originY;
  const std::int64_t srcWidth = std::int64_t{srcRect.right} - srcRect.left;
  const std::int64_t srcHeight = std::int64_t{srcRect.bottom} - srcRect.top;
  const int left = static_cast<int>(std::clamp<std::int64_t>(srcLeft, 0, StoredWidth(src)));
  const int top = static_cast<int>(std::clamp<std::int64_t>(srcTop, 0, StoredHeight(src)));
  const int right =
      static_cast<int>(std::clamp<std::int64_t>(srcLeft + srcWidth, left, StoredWidth(src)));
  const int bottom =
      static_cast<int>(std::clamp<std::int64_t>(srcTop + srcHeight, top, StoredHeight(src)));
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || right <= left ||
      bottom <= top) {
    ReportEmpty(report);
    return true;
  }
  const double fx = static_cast<double>(dstWidth) / static_cast<double>(srcWidth);
  const double fy = static_cast<double>(dstHeight) / static_cast<double>(srcHeight);
  const int columns = right - left, rows = bottom - top;
  const auto xBounds = BlockBounds(dstRect.left + (left - srcLeft) * fx, fx, columns);
  const auto yBounds = BlockBounds(dstRect.top + (top - srcTop) * fy, fy, rows);
  const Rect spanned = Intersect(
      Rect{static_cast<int>(std::clamp<std::int64_t>(xBounds.front(), INT32_MIN, INT32_MAX)),
           static_cast<int>(std::clamp<std::int64_t>(yBounds.front(), INT32_MIN, INT32_MAX)),
           static_cast<int>(std::clamp<std::int64_t>(xBounds.back(), INT32_MIN, INT32_MAX)),
           static_cast<int>(std::clamp<std::int64_t>(yBounds.back(), INT32_MIN, INT32_MAX))},
      Rect{0, 0, StoredWidth(dst), StoredHeight(dst)});
  if (spanned.Width() <= 0 || spanned.Height() <= 0) {
    ReportEmpty(report);
    return true;
  }
  const Rect visible = clip ? Intersect(spanned, *clip) : spanned;
  RowBlender blender(alpha, tone, stage);
  if (visible.Width() > 0 && visible.Height() > 0) {
    const Spans xs = MapSpans(xBounds, visible.left, visible.right);
    const Spans ys = MapSpans(yBounds, visible.top, visible.bottom);
    const auto count = static_cast<std::size_t>(visible.Width());
    EdgeRows edges(count, HasMask(src));
    std::vector<std::uint8_t> colour(3 * count), mask(edges.HasMask() ? count : 0);
    int edgesRow = -1;  // the source row `edges` holds
    for (int y = visible.bottom - 1; y >= visible.top; --y) {
      const auto row = static_cast<std::size_t>(y - visible.top);
      const int j = ys.index[row], tv = ys.fraction[row];
      if (j != edgesRow) {
        edges.Fill(src, left, top + j, j + 1 < rows, columns, xs);
        edgesRow = j;
      }
      for (std::size_t k = 0; k < colour.size(); ++k) {
        colour[k] =
            static_cast<std::uint8_t>(Lerp256(edges.colourTop[k], edges.colourBottom[k], tv));
      }
      for (std::size_t k = 0; k < mask.size(); ++k) {
        mask[k] = static_cast<std::uint8_t>(Lerp256(edges.maskTop[k], edges.maskBottom[k], tv));
      }
      blender.Blend(PixelRow(dst, y) + 3 * static_cast<std::size_t>(visible.left), colour.data(),
                    edges.HasMask() ? mask.data() : nullptr, count);
    }
  }
  Report(report, spanned, blender.Status());
  return true;
}

}  // namespace

bool BlitSmooth(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                const Rect& srcRect, std::uint8_t alpha, const Rect* clip, BlitReport report) {
  return BlendSmooth(dst, dstRect, src, srcRect, alpha, Tone{}, ToneStage::Source, clip, report);
}

bool BlitSmoothTone(ImageSurface& dst, const Rect& dstRect, const ImageSurface& src,
                    const Rect& srcRect, std::uint8_t alpha, const Tone& tone, ToneStage stage,
                    const Rect* clip, BlitReport report) {
  return BlendSmooth(dst, dstRect, src, srcRect, alpha, tone, stage, clip, report);
}

}  // namespace ruvo
