// The time a video has played, in seconds. While its sound moves on, the sound's position sets it:
// each new position is taken as it comes, and the wall clock carries the time on between two
// (the sound output takes its frames in blocks). Before the sound's first step, after its last and
// without a sound, the wall clock alone moves it on, so the time never stands still.
#pragma once

#include <optional>

namespace ruvo::platform {

class PlaybackClock {
 public:
  // `wallSeconds`: seconds since the play began; `soundSeconds`: how far the sound has played, or
  // nullopt for a video without one.
  double Now(double wallSeconds, std::optional<double> soundSeconds);

 private:
  std::optional<double> lastSound_;
  double anchorTime_ = 0;  // the video time at wall time anchorWall_
  double anchorWall_ = 0;
};

}  // namespace ruvo::platform
