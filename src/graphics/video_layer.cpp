/*
 * Hands the player's pictures to the presenter together with the rectangle they cover, and tells
 * the player what size to deliver them in.
 */
#include "graphics/video_layer.h"

#include "graphics/presenter.h"
#include "platform/frame_pixels.h"

namespace ruvo {

VideoLayer::VideoLayer(DisplayManager& m, const platform::Rect& gameRect)
    : m_(m), gameRect_(gameRect) {}

VideoLayer::~VideoLayer() { ShowVideoPicture(m_, nullptr, {}); }

platform::Rect VideoLayer::GameRect() const {
  if (!platform::IsEmptyRect(gameRect_)) return gameRect_;
  const platform::Point native = native_.load();
  return {0, 0, native.x, native.y};
}

platform::Point VideoLayer::PictureSize(platform::Point native) {
  // Stored before GameRect() is called, which falls back on this size when the given rectangle is
  // empty.
  native_ = native;
  if (m_.presentation.useDirectX != 0) return native;
  const platform::Rect onScreen = VideoClientRect(m_, GameRect());
  return {onScreen.Width(), onScreen.Height()};
}

void VideoLayer::ShowPicture(std::shared_ptr<const platform::XrgbPicture> picture) {
  ShowVideoPicture(m_, std::move(picture), GameRect());
}

}  // namespace ruvo
