/*
 * Drives the channel audio manager by hand: a test asks for sounds, runs the fade passes itself
 * and moves the mixer on itself, so volumes and pass counts come out exact. A channel has a
 * current and a previous player; a new sound takes over the current one while the old sound fades
 * out in the other. Passes change volumes, start waiting sounds and release ended ones, but the
 * position inside a sound moves only with the mixer. The last test instead starts the whole system
 * and waits in real time.
 */
#include "media/audio_manager.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/time.h"
#include "platform/headless/headless_window_system.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

constexpr std::int32_t kMusic = 0;
constexpr std::int32_t kVoice = 1;
constexpr std::int32_t kEffect = 2;
constexpr std::uint32_t kChannelCount = 3;
// The sounds last one second; they end only when a test moves the mixer on.
constexpr std::size_t kSoundFrames = platform::SoundMixer::kDefaultOutputRate;

void WriteBytes(const platform::Path& path, const std::vector<std::uint8_t>& bytes) {
  testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// A started manager without a sound output: the fade thread's passes are run by the test.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
      WriteBytes(folder_ / "bgm" / name, testing::ConstantWav(44100, kSoundFrames, 1000));
    }
    testing::WriteText(folder_ / "bgm" / "broken.wav", "RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\xff");
    CreateAudioChannels(manager_, kChannelCount, folder_.path());
    // Lets files open although StartAudioSystem was not called; while the flag is set, a play
    // fails.
    manager_.notStarted = false;
  }

  AudioChannel& Channel(std::int32_t channel) {
    return manager_.channels[static_cast<std::uint32_t>(channel)];
  }
  // A play can swap the two players, so a reference taken here stays with the player, not with its
  // role as the current one.
  AudioPlayer& Current(std::int32_t channel) { return *Channel(channel).current; }
  AudioPlayer& Previous(std::int32_t channel) { return *Channel(channel).previous; }

  bool Play(std::int32_t channel, std::string_view file, bool noRestart = false,
            bool fixedFade = false) {
    return PlayChannelFile(manager_, channel, file, noRestart, fixedFade);
  }
  // No sound advances meanwhile, so a one-second sound outlives hundreds of passes unless a
  // fade-out releases it.
  void Passes(int count) {
    for (int i = 0; i < count; ++i) RunAudioFadePass(manager_);
  }
  // Plays the file and brings it to full volume in one pass.
  void PlayAtFullVolume(std::int32_t channel, std::string_view file) {
    // A fade-in of 0 ticks takes the volume from 20 to 100 in a single pass. The channel keeps
    // this setting, so a test that wants a slow rise later must set the time again.
    SetFadeInTime(manager_, channel, 0);
    ASSERT_TRUE(Play(channel, file));
    Passes(1);
    ASSERT_EQ(Current(channel).volume, 100.0f);
  }
  // Endless music at full volume on a channel linked to the voice channel.
  void PlayMusicLinkedToTheVoice(std::int32_t linkVolume) {
    ASSERT_TRUE(AddVoiceLink(manager_, kMusic));
    SetVoiceLinkChannel(manager_, kVoice);
    SetVoiceLinkVolume(manager_, linkVolume);
    // Endless repeat keeps the music alive when a test moves the mixer on to end the voice.
    SetRepeat(manager_, kMusic, -1);
    PlayAtFullVolume(kMusic, "bgm\\a.wav");
  }
  // Passes until the channel stops playing (at most `limit`); the count.
  int PassesUntilSilent(std::int32_t channel, int limit = 1000) {
    // A channel that is silent already gives 0; one that never falls silent gives the limit
    // instead of hanging the test.
    int count = 0;
    while (IsChannelPlaying(manager_, channel) && count < limit) {
      RunAudioFadePass(manager_);
      ++count;
    }
    return count;
  }

  testing::TempFolder folder_;
  // The manager is built from the lock, so the lock must be declared first. Members are destroyed
  // in reverse order, so it also outlives the manager.
  CountedLock audioLock_;
  AudioManager manager_{audioLock_};
};

// A fade-out runs from 100 down to the floor of 20. With 50 ticks a pass takes off 80 / 50 = 1.6,
// which gives 98.4 after the first; the fixed fade spreads the same 80 over 150 ticks. In both
// cases the channel falls silent two passes after the tick count, at 52 and 152.
TEST_F(AudioManagerTest, AStopFadesOutOverTheChannelsTicksOrTheFixedFade) {
  const struct {
    bool fixedFade;
    int passes;
  } cases[] = {{false, 52}, {true, 152}};
  for (const auto& c : cases) {
    PlayAtFullVolume(kMusic, "bgm\\a.wav");
    ASSERT_TRUE(StopChannel(manager_, kMusic, c.fixedFade));
    Passes(1);
    EXPECT_FLOAT_EQ(Current(kMusic).volume, c.fixedFade ? 100.0f - 80.0f / 150 : 98.4f);
    EXPECT_EQ(PassesUntilSilent(kMusic), c.passes - 1) << c.fixedFade;
    EXPECT_EQ(Current(kMusic).instance, nullptr);
    EXPECT_STREQ(Channel(kMusic).file, "");
    EXPECT_STREQ(Channel(kMusic).lastFile, "bgm\\a.wav");
  }
}

// One pass adds 80 divided by the ticks to the floor of 20: 50 ticks give 21.6 and 10 give 28. A
// time of 0 jumps to 100, and -1 selects the default of 50. From the second case on, the sound
// before is still on the channel, and the new one starts at the same floor.
TEST_F(AudioManagerTest, ASoundStartsAtTheFloorAndRisesByItsFadeInTicks) {
  const struct {
    std::int32_t fadeInTicks;
    float afterOnePass;
  } cases[] = {{0, 100.0f}, {50, 21.6f}, {-1, 21.6f}, {10, 28.0f}};
  for (const auto& c : cases) {
    SetFadeInTime(manager_, kMusic, c.fadeInTicks);
    ASSERT_TRUE(Play(kMusic, "bgm\\a.wav"));
    EXPECT_EQ(Current(kMusic).volume, 20.0f);
    EXPECT_TRUE(Current(kMusic).instance->IsPlaying());
    Passes(1);
    EXPECT_FLOAT_EQ(Current(kMusic).volume, c.afterOnePass) << c.fadeInTicks;
  }
}

// The rise covers only what lies above the cross-fade volume: (100 - 60) / 50 = 0.8 a pass. The
// first pass puts the new sound at 60 and the second brings it to 60.8, while the old one loses
// 1.6 a pass.
TEST_F(AudioManagerTest, ACrossFadeStartsTheNewSoundAtTheCrossFadeVolumeWhileTheOldFades) {
  PlayAtFullVolume(kMusic, "bgm\\a.wav");
  SetFadeInTime(manager_, kMusic, 50);
  SetCrossFadeInVolume(manager_, kMusic, 60);
  ASSERT_TRUE(Play(kMusic, "bgm\\b.wav"));
  EXPECT_EQ(Channel(kMusic).fadeInStartVolume, 60.0f);
  Passes(1);
  EXPECT_EQ(Current(kMusic).volume, 60.0f);
  EXPECT_FLOAT_EQ(Previous(kMusic).volume, 98.4f);
  Passes(1);
  EXPECT_FLOAT_EQ(Current(kMusic).volume, 60.8f);
  Passes(60);
  EXPECT_EQ(Previous(kMusic).instance, nullptr);
  EXPECT_EQ(Current(kMusic).volume, 100.0f);
  EXPECT_STREQ(Channel(kMusic).file, "bgm\\b.wav");
  EXPECT_TRUE(IsChannelPlaying(manager_, kMusic));
}

TEST_F(AudioManagerTest, NoRestartKeepsTheSoundOnTheChannel) {
  ASSERT_TRUE(Play(kMusic, "bgm\\a.wav"));
  Passes(3);
  AudioPlayer* playing = Channel(kMusic).current;
  const float volume = playing->volume;
  EXPECT_TRUE(Play(kMusic, "bgm\\a.wav", true));
  EXPECT_EQ(Channel(kMusic).current, playing);
  EXPECT_EQ(playing->volume, volume);
  EXPECT_FALSE(playing->stopping);
  EXPECT_TRUE(Play(kMusic, "bgm\\b.wav", true));
  EXPECT_NE(Channel(kMusic).current, playing);
  EXPECT_TRUE(Play(kMusic, "bgm\\b.wav"));  // without no-restart the same file plays anew
  // The two players take turns, so the second switch comes back to the first one, although its old
  // sound had not faded out yet.
  EXPECT_EQ(Channel(kMusic).current, playing);
}

// Fade mode 1 opens the new sound at once but does not play it until the pass that releases the
// old one, 52 passes later as for a plain stop. Its own rise begins only after that, hence the
// volume of 20 with a target of 100.
TEST_F(AudioManagerTest, InFadeModeOneTheNewSoundWaitsForTheOldOnesRelease) {
  SetFadeMode(manager_, kVoice, 1);
  PlayAtFullVolume(kVoice, "bgm\\a.wav");
  ASSERT_TRUE(Play(kVoice, "bgm\\b.wav"));
  AudioPlayer& waiting = Current(kVoice);
  EXPECT_EQ(waiting.volume, 20.0f);
  EXPECT_FALSE(waiting.instance->IsPlaying());
  int passes = 0;
  while (Previous(kVoice).instance != nullptr && passes < 100) {
    EXPECT_FALSE(waiting.instance->IsPlaying());
    Passes(1);
    ++passes;
  }
  EXPECT_EQ(passes, 52);
  EXPECT_TRUE(waiting.instance->IsPlaying());
  EXPECT_EQ(waiting.volume, 20.0f);
  EXPECT_EQ(waiting.targetVolume, 100.0f);
}

TEST_F(AudioManagerTest, ASoundThatEndsIsReleasedAndTheChannelEmptied) {
  ASSERT_TRUE(PlayChannel(manager_, kEffect, "効果音", "bgm\\a.wav", 0, 0, false, false));
  Passes(1);
  EXPECT_TRUE(IsChannelSounding(manager_, kEffect));
  manager_.mixer.Advance(kSoundFrames);
  Passes(1);
  EXPECT_FALSE(IsChannelPlaying(manager_, kEffect));
  EXPECT_FALSE(IsChannelSounding(manager_, kEffect));
  char name[kAudioNameSize] = "x";
  char lastName[kAudioNameSize] = {};
  ASSERT_TRUE(GetChannelNames(manager_, kEffect, name, lastName));
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(lastName, "効果音");
  // The replay uses what the channel kept of its last sound, so it works on an emptied channel and
  // brings the display name back.
  EXPECT_TRUE(ReplayLastSound(manager_, kEffect, false));
  EXPECT_TRUE(IsChannelPlaying(manager_, kEffect));
  EXPECT_STREQ(Channel(kEffect).displayName, "効果音");
}

// The output moves the mix on in steps of about 10 ms, as the fade thread does its passes: a sound
// of a few frames can start and end between two passes.
TEST_F(AudioManagerTest, ASoundThatEndedBeforeAnyPassSawItSoundsForOnePassAndEndsTheChannel) {
  // Both lengths are shorter than the 441 frames the mixer moves on. Samples of 0 and 1000 must
  // give the same result, so silence in a sound plays no part.
  const struct {
    std::size_t frames;
    std::int16_t value;
  } cases[] = {{5, 0}, {5, 1000}, {100, 0}, {100, 1000}};
  for (const auto& c : cases) {
    WriteBytes(folder_ / "se" / "short.wav",
               testing::Pcm16Wav(44100, 2, std::vector<std::int16_t>(2 * c.frames, c.value)));
    ASSERT_TRUE(Play(kEffect, "se\\short.wav"));
    manager_.mixer.Advance(441);
    Passes(1);
    EXPECT_TRUE(IsChannelSounding(manager_, kEffect)) << c.frames << " " << c.value;
    EXPECT_TRUE(IsChannelPlaying(manager_, kEffect));
    Passes(1);
    EXPECT_FALSE(IsChannelPlaying(manager_, kEffect)) << c.frames << " " << c.value;
    EXPECT_EQ(Current(kEffect).instance, nullptr);
  }
  // In fade mode 1 the sound waiting for it starts once it is released.
  SetFadeMode(manager_, kVoice, 1);
  // short.wav still holds the last case, 100 frames. It ends within the 441, so two passes are
  // enough to release it instead of the 52 of a full fade-out.
  ASSERT_TRUE(Play(kVoice, "se\\short.wav"));
  ASSERT_TRUE(Play(kVoice, "bgm\\a.wav"));
  manager_.mixer.Advance(441);
  Passes(2);
  EXPECT_EQ(Previous(kVoice).instance, nullptr);
  ASSERT_NE(Current(kVoice).instance, nullptr);
  EXPECT_TRUE(Current(kVoice).instance->IsPlaying());
}

TEST_F(AudioManagerTest, AnEndlessSoundIsNeverReleased) {
  SetRepeat(manager_, kMusic, -1);
  ASSERT_TRUE(Play(kMusic, "bgm\\a.wav"));
  Passes(1);
  manager_.mixer.Advance(10 * kSoundFrames);
  Passes(1);
  EXPECT_TRUE(Current(kMusic).instance->IsPlaying());
  EXPECT_TRUE(IsChannelPlaying(manager_, kMusic));
}

// The voice takes a linked channel from 100 to the link volume of 30 in one pass, without fade
// steps. Stopped while held there, the channel is released by the next pass instead of after 52.
TEST_F(AudioManagerTest, ALinkedChannelIsHeldUnderTheVoiceAndAStopCutsAtOnce) {
  ASSERT_TRUE(AddVoiceLink(manager_, kMusic));
  SetVoiceLinkChannel(manager_, kVoice);
  SetVoiceLinkVolume(manager_, 30);
  PlayAtFullVolume(kMusic, "bgm\\a.wav");
  PlayAtFullVolume(kEffect, "bgm\\c.wav");
  ASSERT_TRUE(Play(kVoice, "bgm\\b.wav"));
  Passes(1);
  EXPECT_EQ(Current(kMusic).volume, 30.0f);
  EXPECT_EQ(Current(kEffect).volume, 100.0f);  // not linked
  StopChannel(manager_, kMusic, false);
  Passes(1);
  EXPECT_FALSE(IsChannelPlaying(manager_, kMusic));
  EXPECT_EQ(Current(kMusic).instance, nullptr);
}

// The link volume of 10 lies below the floor of 20. One pass releases the voice, the next lifts
// the music to the floor, and from there it rises by 80 / 50 = 1.6 a pass.
TEST_F(AudioManagerTest, AfterTheVoiceTheLinkedChannelRisesBackToFullVolume) {
  PlayMusicLinkedToTheVoice(10);
  // The helper left this time at 0, which would bring the music back to 100 in one pass.
  SetFadeInTime(manager_, kMusic, 50);
  ASSERT_TRUE(Play(kVoice, "bgm\\b.wav"));
  Passes(1);
  EXPECT_EQ(Current(kMusic).volume, 10.0f);
  manager_.mixer.Advance(kSoundFrames);  // the voice ends; the music repeats
  StopChannel(manager_, kVoice, false);
  Passes(1);
  EXPECT_FALSE(IsChannelPlaying(manager_, kVoice));
  Passes(1);
  EXPECT_EQ(Current(kMusic).volume, 20.0f);
  Passes(1);
  EXPECT_FLOAT_EQ(Current(kMusic).volume, 21.6f);
}

// The fade thread sleeps while no pass is due; every request that changes what a pass does wakes
// it.
TEST_F(AudioManagerTest, APassIsDueOnlyWhileItChangesSomethingAndRequestsWakeTheThread) {
  EXPECT_FALSE(AudioFadePassDue(manager_)) << "no sound";
  SetRepeat(manager_, kMusic, -1);
  std::uint64_t seen = manager_.fadeWake.Generation();
  ASSERT_TRUE(Play(kMusic, "bgm\\a.wav"));
  EXPECT_NE(manager_.fadeWake.Generation(), seen);
  // An endless sound at full volume needs no pass, so the loop ends by itself after the 50 steps
  // of the fade-in and one pass more.
  int passes = 0;
  while (AudioFadePassDue(manager_) && passes < 100) {
    Passes(1);
    ++passes;
  }
  EXPECT_EQ(passes, 51) << "the fade-in";
  EXPECT_EQ(Current(kMusic).volume, 100.0f);
  // The cases run in order on one playing sound, each on the state the ones before left, and the
  // stop comes last because it ends that sound. The link requests leave nothing due because no
  // voice is playing; they still wake the thread, which then finds no work.
  const struct {
    const char* request;
    void (*make)(AudioManager&);
    bool due;
  } cases[] = {
      {"channel volume", [](AudioManager& m) { SetChannelVolume(m, kMusic, 50); }, false},
      {"master volume", [](AudioManager& m) { SetMasterVolume(m, 90); }, false},
      {"voice link channel", [](AudioManager& m) { SetVoiceLinkChannel(m, kVoice); }, false},
      {"voice link", [](AudioManager& m) { AddVoiceLink(m, kMusic); }, false},
      {"voice link volume", [](AudioManager& m) { SetVoiceLinkVolume(m, 30); }, false},
      {"cleared voice links", [](AudioManager& m) { ClearVoiceLinks(m); }, false},
      {"stop", [](AudioManager& m) { StopChannel(m, kMusic, false); }, true},
  };
  for (const auto& c : cases) {
    seen = manager_.fadeWake.Generation();
    c.make(manager_);
    EXPECT_NE(manager_.fadeWake.Generation(), seen) << c.request;
    EXPECT_EQ(AudioFadePassDue(manager_), c.due) << c.request;
  }
  PassesUntilSilent(kMusic);
  EXPECT_FALSE(AudioFadePassDue(manager_));
}

// The mixer reports a sound's end to the fade thread; while a linked channel is held under the
// voice nothing is due until the voice ends.
TEST_F(AudioManagerTest, TheEndOfASoundWakesTheThreadAndMakesAPassDue) {
  PlayMusicLinkedToTheVoice(30);
  PlayAtFullVolume(kVoice, "bgm\\b.wav");
  EXPECT_EQ(Current(kMusic).volume, 30.0f);
  EXPECT_FALSE(AudioFadePassDue(manager_)) << "held under the voice";
  const std::uint64_t seen = manager_.fadeWake.Generation();
  // Only the voice ends here, as the music repeats. No pass has run when the generation changes,
  // so the wake comes from the mixer.
  manager_.mixer.Advance(kSoundFrames);
  EXPECT_NE(manager_.fadeWake.Generation(), seen);
  EXPECT_TRUE(AudioFadePassDue(manager_));
  Passes(1);
  EXPECT_FALSE(IsChannelPlaying(manager_, kVoice));
  EXPECT_TRUE(AudioFadePassDue(manager_)) << "the music rises again";
  // The music's fade-in time is still 0 from the helper, so one pass takes it from 30 to 100.
  Passes(1);
  EXPECT_EQ(Current(kMusic).volume, 100.0f);
  EXPECT_FALSE(AudioFadePassDue(manager_));
}

// Setting the channel volume writes the new level to both players and ends the old sound's
// fade-out. Even 200 passes, far more than the 52 of a fade-out, therefore leave it playing.
TEST_F(AudioManagerTest, AVolumeChangeDuringACrossFadeGivesTheOldSoundFullVolumeAgain) {
  PlayAtFullVolume(kMusic, "bgm\\a.wav");
  ASSERT_TRUE(Play(kMusic, "bgm\\b.wav"));
  Passes(10);
  SetChannelVolume(manager_, kMusic, 80.0f);
  EXPECT_EQ(Previous(kMusic).volume, 80.0f);
  EXPECT_EQ(Current(kMusic).volume, 80.0f);
  Passes(200);
  ASSERT_NE(Previous(kMusic).instance, nullptr);
  EXPECT_TRUE(Previous(kMusic).instance->IsPlaying());
}

// The target is the channel volume times the master percentage: 80 * 50 / 100 = 40, set even with
// no sound on the channel. Values out of range are clamped, 250 to 100 and -3 to 0.
TEST_F(AudioManagerTest, TheFullVolumeIsTheMasterShareOfTheChannelVolume) {
  SetChannelVolume(manager_, kMusic, 80.0f);
  SetMasterVolume(manager_, 50.0f);
  EXPECT_EQ(Current(kMusic).targetVolume, 40.0f);
  SetChannelVolume(manager_, kMusic, 250.0f);
  EXPECT_EQ(manager_.volumes[kMusic], 100.0f);
  SetMasterVolume(manager_, -3.0f);
  EXPECT_EQ(manager_.masterVolume, 0.0f);
}

// The cross-fade volume is held between the floor of 20 and 100. A negative fade time selects the
// default of 50 ticks, while 0 is kept as a time of its own, and 150 shows that times are not cut
// at 100.
TEST_F(AudioManagerTest, SettersTakeTheirDefaultsAndBounds) {
  const struct {
    std::int32_t given;
    float crossFade;
    std::int32_t ticks;
  } cases[] = {{-5, 20.0f, 50}, {0, 20.0f, 0}, {50, 50.0f, 50}, {150, 100.0f, 150}};
  for (const auto& c : cases) {
    EXPECT_TRUE(SetCrossFadeInVolume(manager_, kMusic, c.given));
    EXPECT_TRUE(SetFadeInTime(manager_, kMusic, c.given));
    EXPECT_TRUE(SetFadeOutTime(manager_, kMusic, c.given));
    EXPECT_EQ(Channel(kMusic).crossFadeInVolume, c.crossFade) << c.given;
    EXPECT_EQ(Channel(kMusic).fadeInTicks, c.ticks) << c.given;
    EXPECT_EQ(Channel(kMusic).fadeOutTicks, c.ticks) << c.given;
  }
  SetVoiceLinkVolume(manager_, 120);
  EXPECT_EQ(manager_.voiceLinkVolume, 100.0f);
}

// The list takes as many entries as there are channels, here three, and a repeated channel uses up
// another entry. The refused channel takes none, so the effect channel fills the last place and
// its second request fails.
TEST_F(AudioManagerTest, VoiceLinksAreBoundedByTheChannelCount) {
  EXPECT_TRUE(AddVoiceLink(manager_, kMusic));
  EXPECT_TRUE(AddVoiceLink(manager_, kMusic));
  EXPECT_FALSE(AddVoiceLink(manager_, static_cast<std::int32_t>(kChannelCount)));
  EXPECT_TRUE(AddVoiceLink(manager_, kEffect));
  EXPECT_FALSE(AddVoiceLink(manager_, kEffect));
  ClearVoiceLinks(manager_);
  EXPECT_TRUE(AddVoiceLink(manager_, kEffect));
}

TEST_F(AudioManagerTest, ChannelsOutsideTheCountAreRefused) {
  for (const std::int32_t channel : {-1, static_cast<std::int32_t>(kChannelCount), 65535}) {
    EXPECT_FALSE(Play(channel, "bgm\\a.wav")) << channel;
    EXPECT_FALSE(ReplayLastSound(manager_, channel, false)) << channel;
    EXPECT_FALSE(StopChannel(manager_, channel, false)) << channel;
    EXPECT_FALSE(SetRepeat(manager_, channel, 1)) << channel;
    EXPECT_FALSE(SetFadeMode(manager_, channel, 1)) << channel;
    EXPECT_FALSE(IsChannelPlaying(manager_, channel)) << channel;
    EXPECT_FALSE(GetChannelNames(manager_, channel, nullptr, nullptr)) << channel;
    EXPECT_FALSE(SetVoiceLinkChannel(manager_, channel)) << channel;
    SetChannelVolume(manager_, channel, 10.0f);
  }
}

TEST_F(AudioManagerTest, AMissingOrBrokenFileLeavesTheChannelEmpty) {
  for (const char* file : {"bgm\\missing.wav", "bgm\\broken.wav", "..\\outside.wav", ""}) {
    EXPECT_FALSE(Play(kMusic, file)) << file;
    EXPECT_FALSE(IsChannelPlaying(manager_, kMusic)) << file;
    EXPECT_STREQ(Channel(kMusic).file, "") << file;
  }
}

// A request with repeat -1 is remembered although nothing was opened, so the channel counts as
// playing without an instance. StopChannel returns false but still drops that request.
TEST_F(AudioManagerTest, WhileNotStartedNothingOpensAndOnlyEndlessRequestsCountAsPlaying) {
  manager_.notStarted = true;
  EXPECT_FALSE(Play(kEffect, "bgm\\a.wav"));
  EXPECT_FALSE(IsChannelPlaying(manager_, kEffect));
  SetRepeat(manager_, kMusic, -1);
  EXPECT_FALSE(Play(kMusic, "bgm\\a.wav"));
  EXPECT_TRUE(IsChannelPlaying(manager_, kMusic));
  EXPECT_EQ(Current(kMusic).instance, nullptr);
  EXPECT_FALSE(StopChannel(manager_, kMusic, false));
  EXPECT_FALSE(IsChannelPlaying(manager_, kMusic));
}

TEST_F(AudioManagerTest, StoppingTheSystemReleasesEverySoundAndRefusesChannelsAfterwards) {
  ASSERT_TRUE(Play(kMusic, "bgm\\a.wav"));
  StopAudioSystem(manager_);
  EXPECT_EQ(manager_.channelCount, 0u);
  EXPECT_FALSE(Play(kMusic, "bgm\\a.wav"));
  StopAudioSystem(manager_);
}

// The whole system on the headless output: the fade thread and the output's clock end the sound.
TEST(AudioSystem, TheFadeThreadReleasesASoundThatEndedOnTheHeadlessOutput) {
  testing::TempFolder folder;
  const platform::Path log = folder / "headless.log";
  const testing::ScopedEnv headless("RUVO_PLATFORM", "headless");
  const testing::ScopedEnv logEnv("RUVO_HEADLESS_LOG", log.string());
  // 400 frames at 8000 Hz last 50 ms, which keeps the wait in real time short.
  WriteBytes(folder / "se.wav", testing::ConstantWav(8000, 400, 1000));
  const std::unique_ptr<platform::WindowSystem> window = platform::CreateHeadlessWindowSystem();
  CountedLock audioLock;
  AudioManager manager{audioLock};
  ASSERT_TRUE(StartAudioSystem(manager, *window, 2, folder.path()));
  ASSERT_TRUE(PlayChannelFile(manager, 1, "SE.WAV", false, false));
  // The release comes from another thread at no fixed moment, so this polls every 5 ms and gives
  // up after 2000 rounds, about 10 seconds.
  for (int waited = 0; IsChannelPlaying(manager, 1) && waited < 10'000; waited += 5) SleepMs(5);
  EXPECT_FALSE(IsChannelPlaying(manager, 1));
  StopAudioSystem(manager);
  const std::string text = testing::ReadText(log);
  // The back reference ties the play and the release to the number logged at the create, in that
  // order; other lines may lie between.
  EXPECT_TRUE(std::regex_search(
      text,
      std::regex(
          R"(sound create (\d+) .*se\.wav 0 0\n(.*\n)*\d+ sound play \1 0\n(.*\n)*\d+ sound release \1\n)")))
      << text;
}

}  // namespace
}  // namespace ruvo
