/*
 * Plays clips from a temporary folder against the real clock and checks what arrives at the
 * outputs. Pictures go to a RecordingSink, which counts them and keeps the last; sound goes into a
 * SoundMixer, which a MixPuller can empty on its own thread. A typical test opens the player,
 * calls Play and waits with WaitUntilStopped before it reads the results. Sink, mixer and puller
 * are declared before the player, so that they are destroyed after it.
 */
#include "platform/video_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "support/game_files.h"
#include "support/temp_folder.h"
#include "support/test_videos.h"

namespace ruvo::platform {
namespace {

using Clock = std::chrono::steady_clock;
using testing::kClipColours;
using testing::NearVideoColour;

// The longest wait for a video to stop, far above the two seconds of the longest clip: a player
// that hangs fails its test instead of blocking the run.
constexpr std::uint32_t kWaitMs = 15'000;

// The mutex guards the count and the last picture together, since pictures can arrive while the
// test's thread reads them.
class RecordingSink final : public VideoSink {
 public:
  // The default size of 0 x 0 leaves the choice to the player, which then delivers the video's own
  // size.
  explicit RecordingSink(Point size = {}) : size_(size) {}
  Point PictureSize(Point) override { return size_; }
  void ShowPicture(std::shared_ptr<const XrgbPicture> picture) override {
    const std::lock_guard lock(mutex_);
    ++count_;
    last_ = std::move(picture);
  }
  int Count() {
    const std::lock_guard lock(mutex_);
    return count_;
  }
  std::shared_ptr<const XrgbPicture> Last() {
    const std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  const Point size_;
  std::mutex mutex_;
  int count_ = 0;
  std::shared_ptr<const XrgbPicture> last_;
};

// Pulls the mix in real time, as a sound card would, and keeps the loudest sample it saw.
class MixPuller {
 public:
  // The thread starts inside the initialiser list, so the members that Run uses have to be ready
  // by then.
  explicit MixPuller(SoundMixer& mixer) : mixer_(mixer), thread_([this] { Run(); }) {}
  ~MixPuller() {
    // The flag has to be set before the join, or Run would never leave its loop.
    stop_ = true;
    thread_.join();
  }
  int Loudest() const { return loudest_.load(); }

 private:
  void Run() {
    // Ten milliseconds of stereo: at a rate of 44,100 that is 882 values, 441 for each side.
    std::vector<std::int16_t> block(2 * mixer_.OutputRate() / 100);
    auto next = Clock::now();
    while (!stop_) {
      mixer_.Mix(block);
      // The sample is widened to int before abs, as 32768 does not fit 16 bits. The separate load
      // and store lose nothing, because only this thread writes the value.
      for (const std::int16_t s : block) loudest_ = std::max(loudest_.load(), std::abs(int{s}));
      // Counting from the last deadline rather than from now keeps a late wake-up from slowing the
      // whole pull.
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
    }
  }

  SoundMixer& mixer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> loudest_{0};
  // Declared last so that the mixer reference and both atomics are initialised before the thread
  // runs.
  std::thread thread_;
};

class VideoPlayerTest : public ::testing::Test {
 protected:
  VideoPlayerTest() { testing::WriteBytes(clip_, testing::ShortClip()); }

  // A null mixer plays without sound. The player keeps using the sink while it runs, so the
  // caller's sink must outlive it.
  std::unique_ptr<VideoPlayer> Open(SoundMixer* mixer, VideoSink& sink) {
    std::string error;
    std::unique_ptr<VideoPlayer> player = VideoPlayer::Open(clip_, mixer, sink, error);
    EXPECT_NE(player, nullptr) << error;
    return player;
  }

  // Stands before the clip's path, which is built from it.
  testing::TempFolder temp_;
  const Path clip_ = temp_ / "clip.mpg";
};

TEST_F(VideoPlayerTest, PlaysEveryPictureInItsTimeAndStopsAtTheEnd) {
  // Replaces the short clip of the fixture; this has to happen before the file is opened.
  testing::WriteBytes(clip_, testing::TwoSecondClip());
  RecordingSink sink;
  const std::unique_ptr<VideoPlayer> player = Open(nullptr, sink);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Size(), (Point{160, 120}));
  EXPECT_EQ(player->Mode(), VideoMode::Stopped) << "opened, not yet played";
  const auto start = Clock::now();
  player->Play();
  EXPECT_EQ(player->Mode(), VideoMode::Playing);
  ASSERT_TRUE(player->WaitUntilStopped(kWaitMs));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(player->Mode(), VideoMode::Stopped);
  EXPECT_GE(seconds, 1.9) << "the video lasts as long as its pictures";
  const VideoStats stats = player->Stats();
  // Each of the 60 pictures is either shown or dropped for being late, so a slow machine changes
  // the split but not the sum.
  EXPECT_EQ(stats.shown + stats.dropped, 60u);
  EXPECT_EQ(sink.Count(), static_cast<int>(stats.shown));
  // The last picture stays shown: the second second's colour.
  ASSERT_NE(sink.Last(), nullptr);
  EXPECT_EQ(sink.Last()->width, 160);
  EXPECT_TRUE(NearVideoColour(sink.Last()->At(80, 100), kClipColours[1]));
}

// A size too large to hold a few of is scaled down, keeping the shape.
TEST_F(VideoPlayerTest, PicturesComeInTheSizeTheSinkAsksFor) {
  const struct {
    Point asked, expected;
  } cases[] = {{{40, 30}, {40, 30}}, {{0, 0}, {160, 120}}, {{4000, 3000}, {2336, 1752}}};
  for (const auto& c : cases) {
    RecordingSink sink(c.asked);
    const std::unique_ptr<VideoPlayer> player = Open(nullptr, sink);
    ASSERT_NE(player, nullptr);
    player->Play();
    ASSERT_TRUE(player->WaitUntilStopped(kWaitMs));
    ASSERT_NE(sink.Last(), nullptr);
    EXPECT_EQ((Point{sink.Last()->width, sink.Last()->height}), c.expected) << c.asked.x;
  }
}

// The tone of the clip reaches the mix at the volume set, on the media window's scale of 1000.
TEST_F(VideoPlayerTest, TheSoundPlaysThroughTheMixerAtItsVolume) {
  // Half the volume halves both bounds, 0 must be exact silence, and 5000 is held to the bounds of
  // 1000.
  const struct {
    std::int32_t volume;
    int loudestAtLeast, loudestAtMost;
  } cases[] = {{1000, 8000, 11000}, {500, 4000, 5500}, {0, 0, 0}, {5000, 8000, 11000}};
  for (const auto& c : cases) {
    SoundMixer mixer;
    MixPuller puller(mixer);
    RecordingSink sink;
    const std::unique_ptr<VideoPlayer> player = Open(&mixer, sink);
    ASSERT_NE(player, nullptr);
    player->SetVolume(c.volume);
    player->Play();
    ASSERT_TRUE(player->WaitUntilStopped(kWaitMs));
    EXPECT_GE(puller.Loudest(), c.loudestAtLeast) << c.volume;
    EXPECT_LE(puller.Loudest(), c.loudestAtMost) << c.volume;
    EXPECT_GT(player->Stats().shown, 8u) << c.volume;
  }
}

// A mixer nobody pulls (the sound output is gone): the pictures still run to the end.
TEST_F(VideoPlayerTest, ASoundThatIsNotTakenDoesNotHoldThePicturesBack) {
  SoundMixer mixer;
  RecordingSink sink;
  const std::unique_ptr<VideoPlayer> player = Open(&mixer, sink);
  ASSERT_NE(player, nullptr);
  player->Play();
  ASSERT_TRUE(player->WaitUntilStopped(kWaitMs));
  EXPECT_GT(player->Stats().shown, 8u);
}

TEST_F(VideoPlayerTest, DestroyingAPlayingVideoStopsItAtOnce) {
  testing::WriteBytes(clip_, testing::TwoSecondClip());
  SoundMixer mixer;
  MixPuller puller(mixer);
  RecordingSink sink;
  std::unique_ptr<VideoPlayer> player = Open(&mixer, sink);
  ASSERT_NE(player, nullptr);
  player->Play();
  // The wait runs out 300 ms into a two-second clip, which shows that the video is still playing
  // when it is destroyed.
  EXPECT_FALSE(player->WaitUntilStopped(300));
  const auto start = Clock::now();
  player.reset();
  // About 1.7 seconds of video are left, so a destructor that waited for the end would miss this
  // limit.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.5);
  const int shown = sink.Count();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // No picture may reach the sink after the destructor has returned.
  EXPECT_EQ(sink.Count(), shown);
}

TEST_F(VideoPlayerTest, AFileCutInTheMiddleEndsAsAtItsEnd) {
  // Without sound the pictures fill the file, and half of it holds about half of them.
  tools::TestVideoSpec silent = testing::ClipSpec(160, 120, 2);
  silent.sound = false;
  tools::Bytes cut = tools::EncodeTestVideo(silent);
  const auto start = Clock::now();
  cut.resize(cut.size() / 2);
  testing::WriteBytes(clip_, cut);
  SoundMixer mixer;
  MixPuller puller(mixer);
  RecordingSink sink;
  const std::unique_ptr<VideoPlayer> player = Open(&mixer, sink);
  ASSERT_NE(player, nullptr);
  player->Play();
  ASSERT_TRUE(player->WaitUntilStopped(kWaitMs));
  EXPECT_EQ(player->Mode(), VideoMode::Stopped);
  // The whole clip would take two seconds and its half takes about one, so 1.6 tells the two apart
  // even with the opening counted in.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.6);
}

TEST_F(VideoPlayerTest, MissingAndDamagedFilesDoNotOpen) {
  RecordingSink sink;
  std::string error;
  EXPECT_EQ(VideoPlayer::Open(temp_ / "none.mpg", nullptr, sink, error), nullptr);
  EXPECT_FALSE(error.empty());
  testing::WriteBytes(clip_, testing::BytesOf("no video"));
  // Cleared so that the second check cannot pass on the first failure's message.
  error.clear();
  EXPECT_EQ(VideoPlayer::Open(clip_, nullptr, sink, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ruvo::platform
