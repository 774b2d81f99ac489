// The blit of a running full-screen transition: the new picture, composed in the work surface, is
// blended onto the frame surface (which holds the old picture) by the screen effect's kind.
#include <utility>

#include "graphics/blit.h"
#include "graphics/compositor.h"

namespace ruvo {
namespace {

using platform::Rect;

bool Complete(std::uint8_t status) {
  return status == blit_status::kReplaced || status == blit_status::kEmptyArea;
}

// The whole of `from` drawn into the zoom rectangle of `to`: scaled, or 1:1 when the rectangle is
// the screen.
void DrawZoomed(DisplayManager& m, ImageSurface& to, const ImageSurface& from, std::uint8_t alpha,
                const BlitReport& report) {
  const ScreenEffect& e = m.screenEffect;
  const Tone tone = ToneOf(e);
  const bool neutral = IsNeutralTone(tone);
  const Rect& zoom = e.zoomRect;
  if (zoom != m.screenRect) {
    if (neutral)
      BlitScaled(to, zoom, from, m.screenRect, alpha, nullptr, report);
    else
      BlitScaledTone(to, zoom, from, m.screenRect, alpha, tone, ToneStage::Destination, nullptr,
                     report);
  } else if (neutral) {
    BlitAlpha(to, zoom.left, zoom.top, from, m.screenRect, alpha, report);
  } else {
    BlitTone(to, zoom.left, zoom.top, from, m.screenRect, alpha, tone, ToneStage::Destination,
             report);
  }
}

}  // namespace

void DrawTransitionBlit(DisplayManager& m) {
  ImageSurface& frame = *m.frameSurface;
  const ImageSurface& work = *m.workSurface;
  const ScreenEffect& e = m.screenEffect;
  const Rect r = m.frameDrawnRect;
  const Tone tone = ToneOf(e);
  const bool neutral = IsNeutralTone(tone);
  const BlitReport report{nullptr, &m.blitStatus};
  const MaskTransition byMask{&MaskOfSlot(m, e.maskNo), e.maskX, e.maskY, e.maskSharpness,
                              e.progress};
  switch (e.kind) {
    case EF_KIND_ALPHA:
      if (neutral)
        BlitAlpha(frame, r.left, r.top, work, r, e.progress, report);
      else
        BlitTone(frame, r.left, r.top, work, r, e.progress, tone, ToneStage::Destination, report);
      if (neutral && Complete(m.blitStatus)) m.frame.screenEffectComplete = 1;
      break;
    case EF_KIND_MSK:
      BlitMask(frame, r.left, r.top, work, r, byMask, report);
      if (Complete(m.blitStatus)) m.frame.screenEffectComplete = 1;
      break;
    case EF_KIND_MSK_COLOR:
      BlitMaskTone(frame, r.left, r.top, work, r, byMask, tone, ToneStage::Destination, report);
      if (Complete(m.blitStatus)) m.frame.screenEffectComplete = 1;
      break;
    case EF_KIND_ZOOM:
      DrawZoomed(m, frame, work, e.progress, report);
      break;
    case EF_KIND_ZOOM_BAK:
      // The old picture shrinks over the new one; the result becomes the frame.
      CopyWholeImage(*m.effectSurface, work);
      DrawZoomed(m, *m.effectSurface, frame, static_cast<std::uint8_t>(255 - e.progress), report);
      std::swap(m.frameSurface, m.effectSurface);
      break;
    default:
      BlitCopyRect(frame, r.left, r.top, work, r);
      return;
  }
  m.effectBlitDrawn = 1;
}

}  // namespace ruvo
