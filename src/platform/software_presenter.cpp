/*
 * Paints a private copy of the frame into a pixel target. FrameCopy keeps that copy up to date,
 * PaintClientArea draws surround and picture from it, and PaintVideoOverlay goes on top, so it has
 * to be called last.
 */
#include "platform/software_presenter.h"

#include <algorithm>

namespace ruvo::platform {

void FrameCopy::Take(const FrameView& frame, const Rect& area) {
  // A new picture holds none of the earlier pixels, so `area` alone would not fill it.
  if (picture_.width != frame.width || picture_.height != frame.height) {
    picture_ = XrgbPicture(frame.width, frame.height);
    CopyFrameArea(frame, {0, 0, frame.width, frame.height}, XrgbTarget::Of(picture_));
    return;
  }
  CopyFrameArea(frame, area, XrgbTarget::Of(picture_));
}

void PaintClientArea(const XrgbPicture& frame, const SoftwarePaint& paint,
                     const XrgbTarget& target) {
  const Rect clip = IntersectRects(paint.clip, {0, 0, target.width, target.height});
  if (IsEmptyRect(clip)) return;
  const Rect& d = paint.dest;
  FillAround(target, clip, d, paint.background);

  const auto draw = [&](const Rect& at, const Rect& inside) {
    if (at.Width() == paint.source.Width() && at.Height() == paint.source.Height()) {
      CopyXrgb(frame, paint.source, target, at.left, at.top, inside);
    } else {
      StretchXrgb(frame, paint.source, target, at, inside);
    }
  };
  // Drawn before the picture, which then covers all but the gap. With the pattern at left 0 and
  // the picture shifted to left 4, columns 0 to 3 show the pattern.
  const Rect pattern = IntersectRects(clip, paint.pattern);
  if (!IsEmptyRect(pattern)) draw(paint.pattern, pattern);
  draw(d, clip);
}

void PaintVideoOverlay(const VideoOverlay& video, const XrgbTarget& target, const Rect& clip) {
  if (video.picture == nullptr || IsEmptyRect(video.dest)) return;
  const XrgbPicture& picture = *video.picture;
  const Rect source{0, 0, picture.width, picture.height};
  if (video.dest.Width() == picture.width && video.dest.Height() == picture.height) {
    CopyXrgb(picture, source, target, video.dest.left, video.dest.top, clip);
  } else {
    StretchXrgb(picture, source, target, video.dest, clip);
  }
}

}  // namespace ruvo::platform
