/*
 * Opens short clips in a video window and checks its mode, its rectangle and the life of its
 * picture sinks. The window gets each sink from a factory the fixture supplies, so the tests can
 * count sinks and pictures without a real display. A source must be set before the window is
 * opened, and the last picture's sink lives on after the video ends, until the window is closed.
 */
#include "media/video_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "support/game_files.h"
#include "support/temp_folder.h"
#include "support/test_videos.h"

namespace ruvo {
namespace {

using platform::Rect;

// Counts the sinks that exist and the pictures they were shown.
struct Sinks {
  // The counters are atomic so that pictures may be counted on another thread while the test reads
  // them.
  std::atomic<int> alive{0};
  std::atomic<int> pictures{0};
  std::vector<Rect> placements;
};

class CountingSink final : public platform::VideoSink {
 public:
  explicit CountingSink(Sinks& sinks) : sinks_(sinks) { ++sinks_.alive; }
  ~CountingSink() override { --sinks_.alive; }
  platform::Point PictureSize(platform::Point native) override { return native; }
  void ShowPicture(std::shared_ptr<const platform::XrgbPicture>) override { ++sinks_.pictures; }

 private:
  Sinks& sinks_;
};

class VideoWindowTest : public ::testing::Test {
 protected:
  VideoWindowTest() {
    testing::WriteBytes(folder / "clip.mpg", testing::ShortClip());
    testing::WriteBytes(folder / "broken.mpg", testing::BytesOf("no video"));
  }

  VideoOutput Output() {
    return {nullptr, [this](const Rect& placement) {
              sinks.placements.push_back(placement);
              return std::make_unique<CountingSink>(sinks);
            }};
  }
  // The result tells whether this call made the window, not whether the video plays; LastVideoOpen
  // tells that.
  bool Open(const char* file, const Rect* placement) {
    SetVideoSource(window, file, folder / file, placement);
    return OpenVideoWindow(window, Output());
  }

  testing::TempFolder folder;
  // Each sink holds a reference to these counters. They are declared before the window so that
  // they are destroyed after it and its sink.
  Sinks sinks;
  VideoWindow window;
};

TEST_F(VideoWindowTest, TheModeIsPlayingOnlyWhileAVideoPlays) {
  EXPECT_EQ(GetVideoMode(window), kVideoModeStop) << "no window";
  // Given as position and size, but handed on as edges: 8 + 32 = 40 and 4 + 24 = 28.
  const Rect placement{8, 4, 32, 24};
  EXPECT_TRUE(Open("clip.mpg", &placement));
  EXPECT_EQ(LastVideoOpen(window), VideoOpenResult::Playing);
  EXPECT_EQ(GetVideoMode(window), kVideoModePlay);
  EXPECT_EQ(sinks.placements, std::vector<Rect>{(Rect{8, 4, 40, 28})});
  EXPECT_EQ(VideoGameRect(window), (Rect{8, 4, 40, 28}));
  ASSERT_TRUE(window.player->WaitUntilStopped(10'000));
  EXPECT_EQ(GetVideoMode(window), kVideoModeStop) << "ended, the window still open";
  EXPECT_GT(sinks.pictures.load(), 0);
  EXPECT_EQ(sinks.alive.load(), 1) << "the last picture stays until the close";
  EXPECT_TRUE(CloseVideoWindow(window));
  EXPECT_EQ(sinks.alive.load(), 0);
  EXPECT_FALSE(CloseVideoWindow(window)) << "closed already";
}

// Only the first open makes the window; each open replaces the video playing in it.
TEST_F(VideoWindowTest, ANewVideoReplacesThePlayingOneInTheSameWindow) {
  // A placement of zeros and a null one come to the same: the sink gets an empty rectangle, and
  // the clip shows at its own 160 by 120.
  const Rect none{0, 0, 0, 0};
  EXPECT_TRUE(Open("clip.mpg", &none));
  EXPECT_EQ(VideoGameRect(window), (Rect{0, 0, 160, 120})) << "its own size at the top left";
  EXPECT_FALSE(Open("clip.mpg", nullptr));
  EXPECT_EQ(sinks.alive.load(), 1);
  EXPECT_EQ(sinks.placements, (std::vector<Rect>{Rect{}, Rect{}}));
}

TEST_F(VideoWindowTest, MissingAndUndecodableFilesLeaveTheVideoStopped) {
  const struct {
    const char* file;
    VideoOpenResult result;
  } cases[] = {{"none.mpg", VideoOpenResult::Missing},
               {"broken.mpg", VideoOpenResult::Undecodable}};
  for (const auto& c : cases) {
    // The result is left unchecked because it differs by case: the window made for the first file
    // is still there for the second.
    Open(c.file, nullptr);
    EXPECT_EQ(LastVideoOpen(window), c.result) << c.file;
    EXPECT_FALSE(window.lastError.empty()) << c.file;
    EXPECT_EQ(GetVideoMode(window), kVideoModeStop) << c.file;
    EXPECT_EQ(VideoGameRect(window), Rect{}) << c.file;
    EXPECT_EQ(sinks.alive.load(), 0) << c.file;
  }
  SetVideoSource(window, "outside.mpg", {}, nullptr);
  OpenVideoWindow(window, Output());
  EXPECT_EQ(LastVideoOpen(window), VideoOpenResult::Missing) << "no path in the video folder";
}

}  // namespace
}  // namespace ruvo
