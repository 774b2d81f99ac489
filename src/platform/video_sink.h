// Where a video player's pictures go: the sink says what size it wants them in and takes each one
// as its time comes, on the player's thread.
#pragma once

#include <memory>

#include "platform/frame_pixels.h"

namespace ruvo::platform {

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // The size to convert the pictures of a video of size `native` to; a side of 0 or less means
  // the native size.
  virtual Point PictureSize(Point native) = 0;
  // Shows the picture; the sink may keep it (the player does not write into it again while the
  // sink holds it).
  virtual void ShowPicture(std::shared_ptr<const XrgbPicture> picture) = 0;
};

}  // namespace ruvo::platform
