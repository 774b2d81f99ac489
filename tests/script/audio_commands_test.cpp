// The audio commands through assembled scripts on the process's audio manager, whose channels play
// into the headless sound log; the fade passes are run by the tests.
#include "script/commands/audio_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "media/audio_manager.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/resource_files.h"
#include "script/scheduling_fixture.h"
#include "script/system_config.h"
#include "support/file_text.h"
#include "support/headless_events.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

// Channels are numbered from 0, so this count is also the first number out of range, as the error
// cases use it.
constexpr std::uint16_t kChannelCount = 3;
constexpr std::uint16_t kBgm = 0;
constexpr std::uint16_t kKoe = 1;
constexpr std::uint16_t kSe = 2;

// Gives each test a game folder with one playable sound per kind and three channels on the
// engine's audio manager. The folder names, channel numbers and game folder are set before the
// channels are created and InitScriptAudio runs.
class AudioCommandsTest : public testing::SchedulingFixture {
 protected:
  AudioCommandsTest() {
    for (const char* file : {"bgm/bgm01.wav", "se/hit.wav", "koe/v1.wav"}) {
      const std::vector<std::uint8_t> wav = testing::ConstantWav(44100, 44100, 1000);
      testing::WriteText(temp / file, std::string(wav.begin(), wav.end()));
    }
    // Files that are there but hold no sound.
    for (const char* file : {"bgm/broken.wav", "se/broken.wav", "koe/broken.ogg"})
      testing::WriteText(temp / file, "RIFF\x10\0\0\0WAVEjunk that is not a sound");
    std::strcpy(engine.config.systemConfig.bgmFolder, "bgm");
    std::strcpy(engine.config.systemConfig.seFolder, "se");
    std::strcpy(engine.config.systemConfig.koeFolder, "koe");
    engine.config.systemConfig.audioChannelCount = kChannelCount;
    engine.config.systemConfig.bgmChannel = kBgm;
    engine.config.systemConfig.koeChannel = kKoe;
    engine.config.systemConfig.koeCharCount = 4;
    engine.resources.resourceArchives.SetGameFolder(temp.path());
    CreateAudioChannels(engine.audioManager, kChannelCount, temp.path());
    engine.audioManager.notStarted = false;
    engine.audioManager.audioStarted = true;
    InitScriptAudio(vm);
  }
  // Runs before the base fixture is destroyed, so the audio stops while the engine and the
  // temporary folder still exist.
  ~AudioCommandsTest() override { StopAudioSystem(engine.audioManager); }

  // The headless sound lines logged so far.
  std::vector<std::string> SoundLines() const {
    std::vector<std::string> lines;
    for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log")) {
      // rfind with position 0 tests only the beginning of the line, so other events that mention a
      // sound further on are left out.
      if (event.rfind("sound ", 0) == 0) lines.push_back(event);
    }
    return lines;
  }
  // True when one and the same line begins with start and contains part; the default empty part
  // matches whatever follows.
  bool Logged(std::string_view start, std::string_view part = {}) const {
    const std::vector<std::string> lines = SoundLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind(start, 0) == 0 && line.find(part) != std::string::npos;
    });
  }
  // Fade passes until the channel has released its sounds.
  void FadeOut(std::uint16_t channel) {
    // The limit of 1000 passes turns a channel that never falls silent into a failed assertion
    // instead of an endless loop. The assertion leaves only this helper, so the calling test goes
    // on after it.
    for (int i = 0; i < 1000 && IsChannelPlaying(engine.audioManager, channel); ++i)
      RunAudioFadePass(engine.audioManager);
    ASSERT_FALSE(IsChannelPlaying(engine.audioManager, channel));
  }
};

TEST_F(AudioCommandsTest, BgmPlayAndBgmStopUseTheMusicChannelAndFolder) {
  LoadScript("BgmPlay \"bgm01.wav\"\nAudioPlayChk 0, DI[0]\nBgmStop\nstop: GOTO stop");
  Run(2);
  EXPECT_TRUE(Logged("sound create", "bgm01.wav"));
  EXPECT_TRUE(Logged("sound play ", " -1"));  // the music preset repeats endlessly
  EXPECT_EQ(DI(0), 1);
  char name[kAudioNameSize] = {};
  GetChannelNames(engine.audioManager, kBgm, name, nullptr);
  // The kept name joins folder and file with a backslash, although the file was written under a
  // path with a forward slash.
  EXPECT_STREQ(name, "bgm\\bgm01.wav");
  Run(1);
  // The channel may still be fading after BgmStop, so the passes are run until it stops playing
  // before the release is looked for in the log.
  FadeOut(kBgm);
  EXPECT_TRUE(Logged("sound release"));
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AudioCommandsTest, AudioPlayTakesTheFolderOfItsKindAndKeepsASoundItMayNotRestart) {
  // Both lines ask for the same file on channel 2 with 1 as the third argument. The second has to
  // leave the running sound alone, so the log may hold one create line, not two.
  LoadScript("AudioPlay 2, 1, 1, \"hit.wav\"\nAudioPlay 2, 1, 1, \"hit.wav\"\nstop: GOTO stop");
  Run(2);
  const std::vector<std::string> lines = SoundLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("sound create", 0) == 0; }),
            1);
  EXPECT_TRUE(Logged("sound create", "hit.wav"));
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AudioCommandsTest, VolumesGoToTheChannelAndTheMaster) {
  LoadScript("AudioVolume 2, 40\nAudioVolumeMain 50\nstop: GOTO stop");
  Run(2);
  // The script's integers arrive as floats of the same value. The master volume is kept apart: the
  // channel stays at 40 and does not become 20 when the master goes to 50.
  EXPECT_FLOAT_EQ(engine.audioManager.volumes[kSe], 40.0f);
  EXPECT_FLOAT_EQ(engine.audioManager.masterVolume, 50.0f);
}

// One wait command and the inputs that end it while its channel is still playing.
struct AudioWaitCase {
  const char* name;
  const char* command;
  bool endsOnSkip;
  bool endsOnDecide;
};

class AudioWaits : public AudioCommandsTest, public ::testing::WithParamInterface<AudioWaitCase> {};

constexpr AudioWaitCase kAudioWaits[] = {
    {"AudioWait", "AudioWait", true, false},
    {"AudioWaitNotSkip", "AudioWaitNotSkip", false, false},
    {"AudioWaitInput", "AudioWaitInput", true, true},
    {"AudioWaitInputNotSkip", "AudioWaitInputNotSkip", false, true},
};

// Plays a sound and waits on it three times: without input, with skip and with decide. DI[0] is
// set by the line behind the wait, so 0 means the script is held and 1 that it went on. AudioWait,
// for example, gives 0, 1, 0 over the three rounds.
TEST_P(AudioWaits, WaitWhileTheChannelPlaysUnlessSkipOrDecideEndThem) {
  const AudioWaitCase& wait = GetParam();
  const std::string script = "AudioPlay 2, 1, 0, \"hit.wav\"\n" + std::string(wait.command) +
                             " 2\nDI[0] = 1\nstop: GOTO stop";
  const struct {
    bool skip, decide, ends;
  } interruptions[] = {
      {false, false, false}, {true, false, wait.endsOnSkip}, {false, true, wait.endsOnDecide}};
  for (const auto& interruption : interruptions) {
    // The variable outlives the round, so a 1 left by the round before would look like a wait that
    // had ended.
    DI(0) = 0;
    LoadScript(script);
    Pass(2);
    ASSERT_EQ(DI(0), 0);
    ASSERT_TRUE(engine.sched.mainProcWaiting);
    engine.input.skipActive = interruption.skip ? 1 : 0;
    engine.input.decideInput = interruption.decide ? 1 : 0;
    Pass(2);
    EXPECT_EQ(DI(0), interruption.ends ? 1 : 0) << interruption.skip << interruption.decide;
    // Waiting and ending are opposites: the process must still be held exactly when this input
    // does not end the wait.
    EXPECT_NE(engine.sched.mainProcWaiting, interruption.ends);
    // Inputs are cleared before the channel is stopped, so a script still held can go on only
    // because the sound has ended. This also leaves a silent channel and no input for the next
    // round.
    engine.input.skipActive = 0;
    engine.input.decideInput = 0;
    StopChannel(engine.audioManager, kSe, false);
    FadeOut(kSe);
    Pass(2);
    EXPECT_EQ(DI(0), 1);
    EXPECT_FALSE(engine.sched.mainProcWaiting);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, AudioWaits, ::testing::ValuesIn(kAudioWaits), testing::CaseName());

TEST_F(AudioCommandsTest, AWaitOnAChannelThatNeverPlayedGoesOnAtOnce) {
  // Uses the command that neither skip nor decide ends, so going on can only come from the silent
  // channel.
  LoadScript("AudioWaitNotSkip 2\nDI[0] = 1\nstop: GOTO stop");
  Pass(2);
  EXPECT_EQ(DI(0), 1);
}

// One refused command and the full text of the error box it gives.
struct AudioErrorCase {
  const char* name;
  const char* script;
  const char* message;  // empty: none
};

class AudioErrors : public AudioCommandsTest,
                    public ::testing::WithParamInterface<AudioErrorCase> {};

// With three channels, 3 is the first number refused. 70000 is cut to 16 bits before the check,
// and 70000 - 65536 = 4464 is what the message shows. AudioVolume takes a bad channel without a
// box.
constexpr AudioErrorCase kAudioErrors[] = {
    {"StopOutOfRange", "AudioStop 3", "AudioStop:　サウンドＮｏ「3」が範囲外の値です"},
    {"PlayOutOfRange", "AudioPlay 70000, 1, 0, \"hit.wav\"",
     "AudioPlay:　サウンドＮｏ「4464」が範囲外の値です"},  // taken as u16
    {"PlayMissingFile", "AudioPlay 2, 1, 0, \"none.wav\"",
     "AudioPlay:　ファイル「none.wav」が見つかりません"},
    {"BgmMissingFile", "BgmPlay \"none.wav\"", "BgmPlay:　ファイル「none.wav」が見つかりません"},
    {"PlayDamagedFile", "AudioPlay 2, 1, 0, \"broken.wav\"",
     "AudioPlay:　ファイル「broken.wav」が壊れているため再生できません"},
    {"BgmDamagedFile", "BgmPlay \"broken.wav\"",
     "BgmPlay:　ファイル「broken.wav」が壊れているため再生できません"},
    {"KoeDamagedFile", "KoePlay 1, \"broken.ogg\"",
     "KoePlay:　ファイル「broken.ogg」が壊れているため再生できません"},
    {"FadeTimeOutOfRange", "AudioFadeTime 9, 5",
     "AudioFadeTime:　サウンドＮｏ「9」が範囲外の値です"},
    {"PresetOutOfRange", "AudioSetParmKOE 3",
     "AudioSetParmKOE:　サウンドＮｏ「3」が範囲外の値です"},
    {"VolumeOutOfRangeIsSilent", "AudioVolume 3, 50", ""},
};

TEST_P(AudioErrors, AreReportedOnceAudioHasStartedAndChangeNothing) {
  const AudioErrorCase& error = GetParam();
  // The script runs first with audio not started, then started, and the boxes are compared after
  // both runs. A single expected message therefore also proves that the two runs did not both
  // report.
  for (const bool started : {false, true}) {
    engine.audioManager.audioStarted = started;
    LoadScript(std::string(error.script) + "\nDI[0] = 1\nstop: GOTO stop");
    DI(0) = 0;
    Run(2);
    EXPECT_EQ(DI(0), 1);  // execution goes on
  }
  const std::vector<std::string> boxes = ErrorBoxes();
  if (*error.message == '\0') {
    EXPECT_TRUE(boxes.empty());
  } else {
    EXPECT_EQ(boxes, std::vector<std::string>{error.message});
  }
  // Holds for the damaged files too: they are found on disk but refused before a sound is created.
  EXPECT_FALSE(Logged("sound create"));
}

INSTANTIATE_TEST_SUITE_P(Each, AudioErrors, ::testing::ValuesIn(kAudioErrors), testing::CaseName());

// With character 3 at volume 0, KoePlay creates no sound but still stores the file and the
// character. KoeRepeat plays that stored voice after the volume is raised, and the voice channel
// takes the character's 60.
TEST_F(AudioCommandsTest, AMutedVoicePlaysNothingButIsKeptForKoeRepeat) {
  LoadScript("KoeVolume 3, 0\nKoePlay 3, \"v1.wav\"\nKoeVolume 3, 60\nKoeRepeat\nstop: GOTO stop");
  Run(2);
  // Has to be checked before KoeRepeat takes effect, since the repeated voice adds a create line
  // of its own.
  EXPECT_FALSE(Logged("sound create"));
  EXPECT_EQ(vm.koeRepeatFile, "v1.wav");
  EXPECT_EQ(vm.koeRepeatChar, 3);
  Run(2);
  EXPECT_TRUE(Logged("sound create", "v1.wav"));
  EXPECT_FLOAT_EQ(engine.audioManager.volumes[kKoe], 60.0f);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AudioCommandsTest, KoeVolumeOfAnotherCharacterLeavesTheVoiceChannel) {
  LoadScript("KoePlayTest 1, \"v1.wav\"\nKoeVolume 2, 30\nKoeVolume 1, 70\nstop: GOTO stop");
  Run(2);
  // Character 1 is the one speaking, so the 30 given to character 2 must not reach the channel,
  // which stays at 100. The next command names character 1 and does change it, to 70.
  EXPECT_FLOAT_EQ(engine.audioManager.volumes[kKoe], 100.0f);
  Run(1);
  EXPECT_FLOAT_EQ(engine.audioManager.volumes[kKoe], 70.0f);
}

}  // namespace
}  // namespace ruvo
