// The video over the game picture, as the media window lay over it: the player's pictures go to
// the presenter in use, placed over a rectangle of the game picture and scaled with it when the
// window is resized or goes full screen. The accelerated presenter scales them itself; for
// software painting they are converted to their size on the screen.
#pragma once

#include <atomic>
#include <memory>

#include "graphics/display_manager.h"
#include "platform/video_sink.h"

namespace ruvo {

// Shows `picture` (null: none) over `gameRect` of the game picture, at once. Any thread.
void ShowVideoPicture(DisplayManager& m, std::shared_ptr<const platform::XrgbPicture> picture,
                      const platform::Rect& gameRect);
// Where `gameRect` lies in the client area now.
platform::Rect VideoClientRect(const DisplayManager& m, const platform::Rect& gameRect);

class VideoLayer final : public platform::VideoSink {
 public:
  // An empty `gameRect` places the video at its own size at the picture's top-left corner.
  VideoLayer(DisplayManager& m, const platform::Rect& gameRect);
  // Takes the video off the picture.
  ~VideoLayer() override;
  VideoLayer(const VideoLayer&) = delete;
  VideoLayer& operator=(const VideoLayer&) = delete;

  platform::Point PictureSize(platform::Point native) override;
  void ShowPicture(std::shared_ptr<const platform::XrgbPicture> picture) override;

 private:
  platform::Rect GameRect() const;

  DisplayManager& m_;
  const platform::Rect gameRect_;
  std::atomic<platform::Point> native_{platform::Point{}};
};

}  // namespace ruvo
