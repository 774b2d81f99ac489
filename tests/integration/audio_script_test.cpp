// Scripts that play sounds and wait for them, run by the program headless: what the sound log
// shows, and that every wait ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config_description.h"
#include "common/script_assembler.h"
#include "support/game_files.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

// 16-bit stereo sounds at 44.1 kHz of `frames` frames of one value.
testing::FileBytes StereoWav(std::size_t frames, std::int16_t value) {
  return testing::Pcm16Wav(44100, 2, std::vector<std::int16_t>(2 * frames, value));
}

class AudioScriptTest : public ::testing::Test {
 protected:
  AudioScriptTest() {
    constexpr const char* kConfig =
        "gameTitle = \"sounds\"\nscreenWidth = 64\nscreenHeight = 48\nseFolder = \"se\"\n"
        "audioChannelCount = 4\nsaveFolder = \"save\"\n";
    testing::WriteBytes(game / "system.dat", tools::BuildSystemDat(kConfig, "system.txt"));
  }

  // Runs the game on `script` (which then idles) and returns its events.
  std::vector<std::string> Play(const std::string& script) {
    const tools::AssemblyResult scenario = tools::AssembleScenario(
        script + "\nProcPriorityON\nidle: GOTO idle", {.sourceName = "seen0000"});
    EXPECT_TRUE(scenario.Ok()) << scenario.errors.front();
    testing::WriteBytes(game / "seen0000.sdt", scenario.file);
    const testing::HeadlessRun run = testing::RunHeadlessGame(
        temp.path(), game, "at 3000 close\nat 3200 close\nat 3400 close\nat 30000 kill\n");
    EXPECT_EQ(run.exitCode, 0);
    return run.events;
  }

  testing::TempFolder temp;
  fs::path game = temp / "game";
};

// Sounds shorter than a step of the sound output, silent or not, each waited for in turn; the
// sound after them is only opened once every wait has ended.
TEST_F(AudioScriptTest, AWaitOnAShortSoundEnds) {
  testing::WriteBytes(game / "se" / "silent5.wav", StereoWav(5, 0));
  testing::WriteBytes(game / "se" / "silent100.wav", StereoWav(100, 0));
  testing::WriteBytes(game / "se" / "tone5.wav", StereoWav(5, 3000));
  testing::WriteBytes(game / "se" / "done.wav", StereoWav(4410, 0));
  std::string script;
  for (int round = 0; round < 4; ++round) {
    for (const char* file : {"silent5", "silent100", "tone5"})
      script += "AudioPlay 2, 1, 0, \"" + std::string(file) + ".wav\"\nAudioWait 2\n";
  }
  script += "AudioPlay 2, 1, 0, \"done.wav\"";
  const std::vector<std::string> events = Play(script);
  const auto created = [&events](const std::string& file) {
    return std::count_if(events.begin(), events.end(), [&file](const std::string& e) {
      return e.starts_with("sound create ") && e.find(file + " 0 0") != std::string::npos;
    });
  };
  EXPECT_EQ(created("silent5.wav"), 4);
  EXPECT_EQ(created("silent100.wav"), 4);
  EXPECT_EQ(created("tone5.wav"), 4);
  EXPECT_EQ(created("done.wav"), 1);
}

}  // namespace
}  // namespace ruvo
