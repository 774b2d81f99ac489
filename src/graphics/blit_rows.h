// Shared pieces of the blits: the clipping of 1:1 blits, reporting, the mask values of a source
// row and the blending of gathered rows with a blit's alpha and tone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/blit.h"

namespace ruvo {

// A clipped 1:1 area: `width` x `height` pixels from (srcX, srcY) of the source's stored block to
// (dstX, dstY) of the destination's.
struct DirectArea {
  int dstX = 0, dstY = 0;
  int srcX = 0, srcY = 0;
  int width = 0, height = 0;
};

// Moves `srcRect` by -(originX, originY), clips it to the source's stored block and then to the
// destination (right and bottom edges first); nullopt when nothing is left.
std::optional<DirectArea> ClipDirect(const ImageSurface& dst, int x, int y, const ImageSurface& src,
                                     const Rect& srcRect, int originX, int originY);

inline Rect Covered(const DirectArea& area) {
  return Rect{area.dstX, area.dstY, area.dstX + area.width, area.dstY + area.height};
}

inline Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// The part of `area` (a destination rectangle) inside the destination surface and the optional
// clip.
inline Rect VisiblePart(const Rect& area, const ImageSurface& dst, const Rect* clip) {
  const Rect inside = Intersect(area, Rect{0, 0, StoredWidth(dst), StoredHeight(dst)});
  return clip ? Intersect(inside, *clip) : inside;
}

// Writes the covered rectangle and the status the report asks for.
void Report(const BlitReport& report, const Rect& covered, std::uint8_t status);
void ReportEmpty(const BlitReport& report);

// The mask values of `count` pixels from (x, y) of the source's stored block: the 8-bit plane
// itself, or the blue bytes of a 24-bit plane copied into `scratch`.
const std::uint8_t* SourceMaskValues(const ImageSurface& src, int x, int y, std::size_t count,
                                     std::vector<std::uint8_t>& scratch);

// Blends rows of source pixels into the destination with weight alpha (alpha * mask / 256 where
// mask values are given) and, unless neutral, the tone at its stage. A toned row goes by runs of
// kRun pixels, each toned and blended while it is in the cache; runs where every weight is 0 are
// neither toned nor blended. A run holds a whole row of the usual screen widths: each run's setup
// costs more than shorter runs gain from a smaller buffer.
class RowBlender {
 public:
  RowBlender(int alpha, const Tone& tone, ToneStage stage);
  void Blend(std::uint8_t* dst, const std::uint8_t* colour, const std::uint8_t* mask,
             std::size_t count);
  std::uint8_t Status() const { return tally_.Status(); }

  static constexpr std::size_t kRun = 2048;

 private:
  void BlendUntoned(std::uint8_t* dst, const std::uint8_t* colour, const std::uint8_t* mask,
                    std::size_t count);
  void BlendToned(std::uint8_t* dst, const std::uint8_t* colour, const std::uint8_t* mask,
                  std::size_t count);

  int alpha_;
  // The smallest mask value with a weight above 0 (256: none has one).
  int firstDrawnMask_;
  std::optional<ToneFilter> filter_;
  ToneStage stage_;
  BlendTally tally_;
  std::array<std::uint8_t, 3 * kRun> run_{};
};

}  // namespace ruvo
