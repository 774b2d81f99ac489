/*
 * Keeps a copy of the frame texture in ordinary memory with one rectangle around what changed:
 * uploads write the copy and widen the rectangle, and TakeChanged hands it over and empties it.
 */
#include "platform/gpu_presenter.h"

#include <algorithm>

namespace ruvo::platform {

void TextureMirror::Resize(int width, int height) {
  picture_ = XrgbPicture(width, height);
  changed_ = {0, 0, width, height};
}

void TextureMirror::Upload(const FrameView& frame, const Rect& area) {
  const Rect r = IntersectRects(
      area, {0, 0, std::min(frame.width, picture_.width), std::min(frame.height, picture_.height)});
  CopyFrameArea(frame, r, XrgbTarget::Of(picture_));
  // One rectangle bounds separate changes: {0, 0, 10, 10} and {90, 90, 100, 100} become {0, 0,
  // 100, 100}.
  changed_ = UniteRects(changed_, r);
}

void TextureMirror::UploadWhole(const FrameView& frame) {
  std::fill(picture_.texels.begin(), picture_.texels.end(), 0);
  CopyFrameArea(frame, {0, 0, picture_.width, picture_.height}, XrgbTarget::Of(picture_));
  changed_ = {0, 0, picture_.width, picture_.height};
}

Rect TextureMirror::TakeChanged() {
  const Rect r = changed_;
  changed_ = {};
  return r;
}

}  // namespace ruvo::platform
