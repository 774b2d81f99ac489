/*
 * Adds the wall time passed since the last new sound position to that position: 2.0 taken at wall
 * time 2.1 gives 2.3 at wall time 2.4.
 */
#include "platform/video_clock.h"

namespace ruvo::platform {

double PlaybackClock::Now(double wallSeconds, std::optional<double> soundSeconds) {
  if (soundSeconds && soundSeconds != lastSound_) {
    lastSound_ = soundSeconds;
    anchorTime_ = *soundSeconds;
    anchorWall_ = wallSeconds;
  }
  return anchorTime_ + (wallSeconds - anchorWall_);
}

}  // namespace ruvo::platform
