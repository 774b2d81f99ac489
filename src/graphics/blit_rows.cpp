/*
 * Clips 1:1 blits and turns rows of colour and optional mask values into blended, optionally toned
 * destination pixels. A blit gets its area from ClipDirect, fetches each row's mask values with
 * SourceMaskValues, passes them with the colours to a RowBlender and hands the final status to
 * Report. The blender's tally grows over its Blend calls, so one blender belongs to one blit and
 * its status is read after the last row.
 */
#include "graphics/blit_rows.h"

#include <algorithm>

#include "graphics/blend_rows.h"

namespace ruvo {

std::optional<DirectArea> ClipDirect(const ImageSurface& dst, int x, int y, const ImageSurface& src,
                                     const Rect& srcRect, int originX, int originY) {
  // 64 bits: script coordinates may lie anywhere in the 32-bit range.
  std::int64_t dx = x, dy = y;
  std::int64_t left = std::int64_t{srcRect.left} - originX;
  std::int64_t top = std::int64_t{srcRect.top} - originY;
  std::int64_t right =
      std::min<std::int64_t>(std::int64_t{srcRect.right} - originX, StoredWidth(src));
  std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{srcRect.bottom} - originY, StoredHeight(src));
  // dx must move before left is reset, as it uses the old value: left = -3 moves the destination
  // point 3 to the right.
  if (left < 0) dx -= left, left = 0;
  if (top < 0) dy -= top, top = 0;
  // left and dx still name the same pixel here, so the destination has room for StoredWidth(dst) -
  // dx columns from left. For x = -10 and a source 50 wide on a destination 100 wide, right stays
  // 50, the next step makes left 10, and 40 columns remain.
  right = std::min(right, left + StoredWidth(dst) - dx);
  bottom = std::min(bottom, top + StoredHeight(dst) - dy);
  if (dx < 0) left -= dx, dx = 0;
  if (dy < 0) top -= dy, dy = 0;
  // Also catches empty and inverted rectangles. What passes lies inside both surfaces, so the
  // casts to int lose nothing.
  if (right <= left || bottom <= top) return std::nullopt;
  return DirectArea{static_cast<int>(dx),           static_cast<int>(dy),
                    static_cast<int>(left),         static_cast<int>(top),
                    static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

void Report(const BlitReport& report, const Rect& covered, std::uint8_t status) {
  if (report.outRect) *report.outRect = covered;
  if (report.status) *report.status = status;
}

void ReportEmpty(const BlitReport& report) { Report(report, Rect{}, blit_status::kEmptyArea); }

const std::uint8_t* SourceMaskValues(const ImageSurface& src, int x, int y, std::size_t count,
                                     std::vector<std::uint8_t>& scratch) {
  if (!HasMask(src)) return nullptr;
  const std::uint8_t* row = MaskRow(src, y) + MaskStep(src) * static_cast<std::size_t>(x);
  // An 8-bit plane is returned without copying; otherwise the result lives in `scratch` until that
  // is next changed.
  if (MaskStep(src) == 1) return row;
  scratch.resize(count);
  for (std::size_t i = 0; i < count; ++i) scratch[i] = row[3 * i];
  return scratch.data();
}

// firstDrawnMask_ is 256 / alpha rounded up. For alpha 100 it is 3: 3 * 100 >> 8 is 1, while 2 *
// 100 >> 8 is 0.
RowBlender::RowBlender(int alpha, const Tone& tone, ToneStage stage)
    : alpha_(alpha), firstDrawnMask_(alpha > 0 ? (256 + alpha - 1) / alpha : 256), stage_(stage) {
  if (!IsNeutralTone(tone)) filter_.emplace(tone);
}

void RowBlender::Blend(std::uint8_t* dst, const std::uint8_t* colour, const std::uint8_t* mask,
                       std::size_t count) {
  if (alpha_ <= 0) return;  // every weight is 0
  if (!filter_) {
    BlendUntoned(dst, colour, mask, count);
    return;
  }
  for (std::size_t at = 0; at < count; at += kRun) {
    const std::size_t n = std::min(kRun, count - at);
    // A null mask must stay null for later runs too, since null means the constant weight. run_
    // holds kRun pixels, so n may not exceed that.
    BlendToned(dst + 3 * at, colour + 3 * at, mask ? mask + at : nullptr, n);
  }
}

void RowBlender::BlendUntoned(std::uint8_t* dst, const std::uint8_t* colour,
                              const std::uint8_t* mask, std::size_t count) {
  if (mask) {
    BlendRowWeighted(dst, colour, mask, count, alpha_, tally_);
  } else {
    // Blend has already returned for alpha 0 or less, which keeps the weight within the kernel's
    // lower limit of 1.
    BlendRowConstant(dst, colour, count, alpha_, tally_);
  }
}

void RowBlender::BlendToned(std::uint8_t* dst, const std::uint8_t* colour, const std::uint8_t* mask,
                            std::size_t count) {
  // A weight is above 0 exactly where the mask value reaches firstDrawnMask_.
  bool allDrawn = true;
  if (mask) {
    const MaskRange range = RangeOfMask(mask, count);
    if (range.most < firstDrawnMask_) return;
    allDrawn = range.least >= firstDrawnMask_;
  }
  if (stage_ == ToneStage::Source) {
    // Pixels with a weight of 0 need no tone: the blend leaves them.
    filter_->ToneRow(colour, run_.data(), count, mask, firstDrawnMask_);
    BlendUntoned(dst, run_.data(), mask, count);
    return;
  }
  // Blending has to precede the tone here, as the filter reads the blended pixels from dst.
  BlendUntoned(dst, colour, mask, count);
  if (allDrawn) {
    filter_->ApplyRow(dst, count);
    return;
  }
  // Only the pixels drawn get the tone.
  filter_->ToneRow(dst, run_.data(), count, mask, firstDrawnMask_);
  for (std::size_t i = 0; i < count; ++i) {
    // Pixels below the threshold are not copied back, so dst keeps them as they were. The mask is
    // not null here: without one, allDrawn stays true and the method has returned.
    if (mask[i] >= firstDrawnMask_) std::copy_n(run_.data() + 3 * i, 3, dst + 3 * i);
  }
}

}  // namespace ruvo
