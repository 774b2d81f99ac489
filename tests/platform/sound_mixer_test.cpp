/*
 * Checks the mixer by exact samples and frame counts: a test adds a voice, starts it, then either
 * mixes it into a buffer or moves it on with Advance, which yields no samples. Output is
 * interleaved stereo, so a mono sample shows up twice. Streams are fed by Push and drained by the
 * voice that plays them. The TimeKeepingMixer tests give the mixer a clock they set by hand and
 * ask it when its next step is due.
 */
#include "platform/sound_mixer.h"

#include <gtest/gtest.h>

namespace ruvo::platform {
namespace {

// The mixer runs at 1000 frames a second so that frame counts read as milliseconds.
constexpr std::uint32_t kRate = 1000;

std::shared_ptr<const DecodedSound> Constant(std::size_t frames, std::int16_t value,
                                             std::uint32_t rate = kRate) {
  return std::make_shared<const DecodedSound>(
      DecodedSound{rate, 1, std::vector<std::int16_t>(frames, value)});
}

std::vector<std::int16_t> MixFrames(SoundMixer& mixer, std::size_t frames) {
  // Filled with -1 so that a sample the mixer leaves unwritten can't pass for silence, which must
  // be written as zeros.
  std::vector<std::int16_t> out(2 * frames, -1);
  mixer.Mix(out);
  return out;
}

TEST(SoundMixer, VolumeScalesAndVoicesAddUpWithClipping) {
  // Volume is a percentage of the first voice only: 1000 at 50 gives 500. Sums are clipped to 16
  // bits, not wrapped: 30000 + 30000 = 60000 becomes 32767, and -60000 becomes -32768.
  const struct {
    std::int16_t first, second;
    float firstVolume;
    std::int16_t expected;
  } cases[] = {
      {1000, 0, 100, 1000},    {1000, 0, 50, 500},         {1000, 0, 0, 0},
      {1000, 2000, 100, 3000}, {30000, 30000, 100, 32767}, {-30000, -30000, 100, -32768},
  };
  for (const auto& c : cases) {
    SoundMixer mixer(kRate);
    const SoundMixer::VoiceId first = mixer.AddVoice(Constant(100, c.first));
    const SoundMixer::VoiceId second = mixer.AddVoice(Constant(100, c.second));
    mixer.SetVoiceVolume(first, c.firstVolume);
    mixer.StartVoice(first, 0);
    mixer.StartVoice(second, 0);
    EXPECT_EQ(MixFrames(mixer, 4), std::vector<std::int16_t>(8, c.expected))
        << c.first << " at " << c.firstVolume << " + " << c.second;
  }
}

TEST(SoundMixer, RepeatCountsAreExtraPlaysAndMinusOneIsEndless) {
  // The 10-frame sound lasts 10 * (repeat + 1) frames, so 3 repeats give 40. Each case looks one
  // frame before that end and again exactly at it.
  const struct {
    std::int32_t repeat;
    std::size_t framesPlayed;
  } cases[] = {{0, 10}, {1, 20}, {3, 40}};
  for (const auto& c : cases) {
    SoundMixer mixer(kRate);
    const SoundMixer::VoiceId voice = mixer.AddVoice(Constant(10, 1));
    mixer.StartVoice(voice, c.repeat);
    mixer.Advance(c.framesPlayed - 1);
    EXPECT_TRUE(mixer.IsVoicePlaying(voice)) << c.repeat;
    mixer.Advance(1);
    EXPECT_FALSE(mixer.IsVoicePlaying(voice)) << c.repeat;
  }
  SoundMixer mixer(kRate);
  const SoundMixer::VoiceId endless = mixer.AddVoice(Constant(10, 1));
  mixer.StartVoice(endless, -1);
  // This is 10,000 plays of the 10-frame sound.
  mixer.Advance(100'000);
  EXPECT_TRUE(mixer.IsVoicePlaying(endless));
}

TEST(SoundMixer, AnEndedOrStoppedVoiceIsSilentAndItsTailIsSilenceToo) {
  SoundMixer mixer(kRate);
  const SoundMixer::VoiceId stopped = mixer.AddVoice(Constant(100, 700));
  const SoundMixer::VoiceId ending = mixer.AddVoice(Constant(2, 100));
  mixer.StartVoice(stopped, -1);
  mixer.StartVoice(ending, 0);
  mixer.StopVoice(stopped);
  EXPECT_FALSE(mixer.IsVoicePlaying(stopped));
  // Had the stopped voice stayed in the mix, its 700 would be added to every frame. The other
  // voice has only two frames, so the third is zeros.
  EXPECT_EQ(MixFrames(mixer, 3), (std::vector<std::int16_t>{100, 100, 100, 100, 0, 0}));
  EXPECT_FALSE(mixer.IsVoicePlaying(ending));
}

TEST(SoundMixer, RewindPlaysFromTheStartAndAnEndedSoundStartsOver) {
  SoundMixer mixer(kRate);
  const auto ramp = std::make_shared<const DecodedSound>(DecodedSound{kRate, 1, {10, 20, 30}});
  const SoundMixer::VoiceId voice = mixer.AddVoice(ramp);
  mixer.StartVoice(voice, 0);
  EXPECT_EQ(MixFrames(mixer, 2), (std::vector<std::int16_t>{10, 10, 20, 20}));
  // Rewinding a playing voice keeps it playing, so all three frames follow without another
  // StartVoice.
  mixer.RewindVoice(voice);
  EXPECT_EQ(MixFrames(mixer, 3), (std::vector<std::int16_t>{10, 10, 20, 20, 30, 30}));
  // The voice has run to its end by now; starting it again needs no rewind to begin at 10.
  mixer.StartVoice(voice, 0);
  EXPECT_EQ(MixFrames(mixer, 1), (std::vector<std::int16_t>{10, 10}));
}

TEST(SoundMixer, OtherRatesAreResampledAndStereoKeepsItsSides) {
  SoundMixer mixer(kRate);
  // Two stereo frames at half the rate fill four output frames. The second falls halfway between
  // them, (0 + 200) / 2 = 100 on the left and (100 + 300) / 2 = 200 on the right; the fourth has
  // no next frame to blend with and holds the last one.
  const auto halfRate =
      std::make_shared<const DecodedSound>(DecodedSound{kRate / 2, 2, {0, 100, 200, 300}});
  const SoundMixer::VoiceId voice = mixer.AddVoice(halfRate);
  mixer.StartVoice(voice, 0);
  EXPECT_EQ(MixFrames(mixer, 4), (std::vector<std::int16_t>{0, 100, 100, 200, 200, 300, 200, 300}));
  EXPECT_FALSE(mixer.IsVoicePlaying(voice));
}

TEST(SoundMixer, ARemovedVoiceLeavesTheMix) {
  SoundMixer mixer(kRate);
  const SoundMixer::VoiceId voice = mixer.AddVoice(Constant(100, 500));
  mixer.StartVoice(voice, -1);
  mixer.RemoveVoice(voice);
  // An id may still be asked about after its voice is removed; it counts as not playing.
  EXPECT_FALSE(mixer.IsVoicePlaying(voice));
  EXPECT_EQ(MixFrames(mixer, 2), std::vector<std::int16_t>(4, 0));
}

// A stream voice plays what has arrived and is silent while nothing has; what it played is counted
// whether it was mixed or skipped by an output that only keeps time.
TEST(SoundMixer, AStreamVoicePlaysWhatArrivedAtItsVolume) {
  SoundMixer mixer(kRate);
  auto stream = std::make_shared<SoundStream>(8);
  const SoundMixer::VoiceId voice = mixer.AddStreamVoice(stream);
  // Eight samples are four stereo frames, and Push counts in frames.
  const std::vector<std::int16_t> four(8, 1000);
  EXPECT_EQ(stream->Push(four), 4u);
  EXPECT_EQ(MixFrames(mixer, 2), std::vector<std::int16_t>(4, 0)) << "not started";
  mixer.StartVoice(voice, 0);
  mixer.SetVoiceVolume(voice, 50);
  EXPECT_EQ(MixFrames(mixer, 3), (std::vector<std::int16_t>{500, 500, 500, 500, 500, 500}));
  // One frame was left, and the second output frame is silence. That silence isn't counted as
  // played, so the total stays at 4.
  EXPECT_EQ(MixFrames(mixer, 2), (std::vector<std::int16_t>{500, 500, 0, 0}));
  EXPECT_EQ(stream->PlayedFrames(), 4u);
  EXPECT_TRUE(mixer.IsVoicePlaying(voice)) << "a stream never ends by itself";
  stream->Push(four);
  // Skipping three of the four new frames counts like mixing them: 4 + 3 = 7 played, 1 still
  // buffered.
  mixer.Advance(3);
  EXPECT_EQ(stream->PlayedFrames(), 7u);
  EXPECT_EQ(stream->BufferedFrames(), 1u);
  mixer.RemoveVoice(voice);
  EXPECT_EQ(MixFrames(mixer, 1), std::vector<std::int16_t>(2, 0));
}

// A sound of fewer frames than one output frame moves on (a high rate) plays several times within
// one output frame and never reads past its end.
TEST(SoundMixer, ASoundShorterThanAnOutputFrameCountsEveryPlay) {
  // At eight times the mixer's rate, one output frame moves on 8 source frames, which is 8 plays
  // of this one-frame sound.
  const auto blip = std::make_shared<const DecodedSound>(DecodedSound{8 * kRate, 1, {700}});
  for (const bool mixed : {true, false}) {
    SoundMixer mixer(kRate);
    const SoundMixer::VoiceId voice = mixer.AddVoice(blip);
    mixer.StartVoice(voice, 15);  // 16 plays: two output frames
    if (mixed) {
      EXPECT_EQ(MixFrames(mixer, 3), (std::vector<std::int16_t>{700, 700, 700, 700, 0, 0}));
    } else {
      mixer.Advance(1);
      EXPECT_TRUE(mixer.IsVoicePlaying(voice));
      mixer.Advance(1);
    }
    EXPECT_FALSE(mixer.IsVoicePlaying(voice)) << mixed;
  }
}

// The clock of an output without a sound card, moved by hand: steps of 10 ms (10 frames at this
// rate) from the first voice's start.
class TimeKeepingMixer : public ::testing::Test {
 protected:
  static constexpr std::int64_t kMs = 1'000'000;
  void SetUp() override {
    mixer_.KeepTime(10, [this] { return now_; });
  }
  void At(std::int64_t ms) { now_ = ms * kMs; }
  SoundMixer::VoiceId Start(std::size_t frames, std::int32_t repeat) {
    const SoundMixer::VoiceId voice = mixer_.AddVoice(Constant(frames, 1));
    mixer_.StartVoice(voice, repeat);
    return voice;
  }

  std::int64_t now_ = 0;
  // Declared before the mixer, which is given its address and so must be destroyed first.
  WakeSignal ended_;
  SoundMixer mixer_{kRate, &ended_};
};

TEST_F(TimeKeepingMixer, ASoundEndsAtTheFirstStepAfterItsLengthAndWakesItsFollower) {
  // Steps fall at 13, 23, 33, 43 and 53 ms. The sound's 45 frames run out at 48, so its end is
  // seen at 53.
  At(3);
  const SoundMixer::VoiceId first = Start(45, 0);
  EXPECT_EQ(mixer_.MoveOnToNow(), 53 * kMs);
  // Started between two steps while another plays, a sound is moved on from the step before.
  At(38);
  // Counted from the step at 33 ms, its 10 frames are over at 43, not at 48.
  const SoundMixer::VoiceId second = Start(10, 0);
  EXPECT_EQ(mixer_.MoveOnToNow(), 43 * kMs);
  At(42);
  EXPECT_TRUE(mixer_.IsVoicePlaying(second));
  const std::uint64_t before = ended_.Generation();
  At(43);
  EXPECT_EQ(mixer_.MoveOnToNow(), 53 * kMs);
  // The generation changes when a voice ends, which is how a waiting follower learns of it.
  EXPECT_NE(ended_.Generation(), before);
  EXPECT_FALSE(mixer_.IsVoicePlaying(second));
  EXPECT_TRUE(mixer_.IsVoicePlaying(first));
  At(53);
  EXPECT_EQ(mixer_.MoveOnToNow(), kNoDeadline);
  EXPECT_FALSE(mixer_.IsVoicePlaying(first));
  // The clock rested; a start begins its steps anew.
  At(1000);
  // Three plays of 10 frames from a fresh start at 1000 ms end at 1030.
  const SoundMixer::VoiceId third = Start(10, 2);
  EXPECT_EQ(mixer_.MoveOnToNow(), 1030 * kMs);
  At(1029);
  EXPECT_TRUE(mixer_.IsVoicePlaying(third));
  // No MoveOnToNow comes between, so IsVoicePlaying itself has to catch up with the clock.
  At(1030);
  EXPECT_FALSE(mixer_.IsVoicePlaying(third));
}

TEST_F(TimeKeepingMixer, NoStepIsDueWhileNothingEndsByItselfAndEveryStepWhileAStreamPlays) {
  EXPECT_EQ(mixer_.MoveOnToNow(), kNoDeadline) << "nothing plays";
  At(5);
  const SoundMixer::VoiceId endless = Start(7, -1);
  EXPECT_EQ(mixer_.MoveOnToNow(), kNoDeadline);
  // A day later one look moves it on, and it still plays.
  At(86'400'000);
  EXPECT_TRUE(mixer_.IsVoicePlaying(endless));
  auto stream = std::make_shared<SoundStream>(100);
  const SoundMixer::VoiceId video = mixer_.AddStreamVoice(stream);
  mixer_.StartVoice(video, 0);
  // The steps still count from the start at 5 ms, so the next one after 86,400,000 is 86,400,005.
  // The endless voice alone asked for none; the stream makes each step due.
  EXPECT_EQ(mixer_.MoveOnToNow(), 86'400'005 * kMs);
  stream->Push(std::vector<std::int16_t>(2 * 30, 1));
  At(86'400'005);
  mixer_.MoveOnToNow();
  EXPECT_EQ(stream->PlayedFrames(), 10u);
  mixer_.StopVoice(endless);
  mixer_.StopVoice(video);
  At(86'400'025);
  EXPECT_EQ(mixer_.MoveOnToNow(), kNoDeadline);
}

TEST(SoundStream, ARingOfBoundedRoomKeepsTheOrderAcrossItsEnd) {
  SoundStream stream(4);
  const std::vector<std::int16_t> first{1, 1, 2, 2, 3, 3};
  EXPECT_EQ(stream.Push(first), 3u);
  std::vector<std::int16_t> out(4);
  EXPECT_EQ(stream.Pull(out), 2u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1, 1, 2, 2}));
  // Three more fit: one at the end of the ring, two at its start.
  const std::vector<std::int16_t> second{4, 4, 5, 5, 6, 6, 7, 7};
  // One frame is still unread in a ring of four, so only three of these four go in. Push reports
  // that number and leaves out the frame of 7s.
  EXPECT_EQ(stream.Push(second), 3u);
  EXPECT_EQ(stream.FreeFrames(), 0u);
  EXPECT_EQ(stream.Skip(1), 1u);
  std::vector<std::int16_t> rest(10, -1);
  EXPECT_EQ(stream.Pull(rest), 3u);
  // Pull fills only what it has and leaves the rest of the buffer untouched, unlike Mix, which
  // writes silence.
  EXPECT_EQ(rest, (std::vector<std::int16_t>{4, 4, 5, 5, 6, 6, -1, -1, -1, -1}));
  // Pulled and skipped frames both count: 2 + 1 + 3 = 6.
  EXPECT_EQ(stream.PlayedFrames(), 6u);
  EXPECT_EQ(stream.Skip(5), 0u);
}

}  // namespace
}  // namespace ruvo::platform
