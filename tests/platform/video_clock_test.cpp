#include "platform/video_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace ruvo::platform {
namespace {

TEST(PlaybackClock, WithoutSoundTheWallClockRuns) {
  PlaybackClock clock;
  for (const double wall : {0.0, 0.5, 2.25}) EXPECT_DOUBLE_EQ(clock.Now(wall, std::nullopt), wall);
}

// The sound output takes its frames in blocks: each new position sets the time, the wall clock
// carries it on until the next, and a sound that stands still (ended, or its output stalled)
// leaves the wall clock running.
TEST(PlaybackClock, TheSoundSetsTheTimeAndTheWallClockCarriesItOn) {
  const struct {
    double wall;
    std::optional<double> sound;
    double expected;
  } steps[] = {
      {0.000, 0.000, 0.000},        {0.010, 0.000, 0.010}, {0.020, 0.046, 0.046},
      {0.030, 0.046, 0.056},        {0.500, 0.046, 0.526}, {0.600, 0.400, 0.400},
      {0.700, std::nullopt, 0.500},
  };
  PlaybackClock clock;
  for (const auto& s : steps) {
    EXPECT_NEAR(clock.Now(s.wall, s.sound), s.expected, 1e-9) << "at " << s.wall;
  }
}

}  // namespace
}  // namespace ruvo::platform
