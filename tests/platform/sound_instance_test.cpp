/*
 * Opens sounds from whole files and from byte ranges inside an archive, plays them on a mixer, and
 * checks their state and the lines they leave in a log. The fixture points RUVO_HEADLESS_LOG at a
 * file in its temporary folder, and LogEvents splits that file into events without their times.
 * Sounds move on only when a test calls Advance, so their ends are exact frame counts and need no
 * waiting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/sound.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace ruvo::platform {
namespace {

class SoundInstanceTest : public ::testing::Test {
 protected:
  // An archive-like file: 7 bytes of junk, a WAV of 10 frames at 1000 Hz, junk again.
  void SetUp() override {
    wav_ = testing::ConstantWav(1000, 10, 1000);
    std::string bytes = "junk!!!";
    bytes.append(wav_.begin(), wav_.end());
    bytes += "more junk";
    testing::WriteText(archive_, bytes);
    // The RIFF and WAVE marks are in place, but the 5 bytes after them are too few for even one
    // 8-byte chunk header.
    testing::WriteText(folder_ / "noise.wav", "RIFF....WAVEnoise");
  }

  // The log's lines without their times.
  std::vector<std::string> LogEvents() {
    std::vector<std::string> events;
    // Kept in a named local because the regex iterators point into it for the whole loop.
    const std::string text = testing::ReadText(log_);
    const std::regex line(R"(\d+ ([^\n]*)\n)");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
      events.push_back((*it)[1]);
    return events;
  }

  // Must stay above the members below: both paths are built from it and logEnv_ from log_, and
  // members are initialised in this order.
  testing::TempFolder folder_;
  Path archive_ = folder_ / "se.dat";
  Path log_ = folder_ / "headless.log";
  testing::ScopedEnv logEnv_{"RUVO_HEADLESS_LOG", log_.string()};
  std::vector<std::uint8_t> wav_;
  SoundMixer mixer_{1000};
};

TEST_F(SoundInstanceTest, APartOfAFilePlaysItsLengthAndEveryCallIsLogged) {
  std::unique_ptr<SoundInstance> sound = SoundInstance::Open(mixer_, archive_, 7, wav_.size());
  ASSERT_NE(sound, nullptr);
  sound->Preload();
  sound->Rewind();
  sound->SetVolume(20.0f);
  sound->SetVolume(20.04f);  // shows as 20.0 again: no line
  // One repeat makes two plays of 10 frames, so the sound still plays after 19 frames and has
  // ended after 20.
  sound->Play(1);
  mixer_.Advance(19);
  EXPECT_TRUE(sound->IsPlaying());
  mixer_.Advance(1);
  EXPECT_FALSE(sound->IsPlaying());
  sound->Stop();
  sound.reset();
  std::smatch created;
  const std::string first = LogEvents().at(0);
  ASSERT_TRUE(std::regex_match(first, created, std::regex(R"(sound create (\d+) .*)")));
  // The id is read from the first event, not assumed, and must then appear in every later one.
  const std::string id = created[1];
  // The whole list is compared, so an extra line fails too: the rewind, the second volume and the
  // sound ending by itself leave none.
  EXPECT_EQ(LogEvents(), (std::vector<std::string>{
                             "sound create " + id + " " + archive_.string() + " 7 " +
                                 std::to_string(wav_.size()),
                             "sound preload " + id,
                             "sound volume " + id + " 20.0",
                             "sound play " + id + " 1",
                             "sound stop " + id,
                             "sound release " + id,
                         }));
}

TEST_F(SoundInstanceTest, UnreadableOrUndecodablePartsFailToOpen) {
  // A size of 0 takes the file to its end. The part beyond the end runs 91 bytes too far, as only
  // 9 bytes of junk follow the WAV; offset 8 cuts off the header's first byte.
  const struct {
    const char* name;
    Path path;
    std::uint64_t offset, size;
  } cases[] = {
      {"missing file", folder_ / "missing.wav", 0, 0},
      {"part beyond the end", archive_, 7, wav_.size() + 100},
      {"offset beyond the end", archive_, 1'000'000, 10},
      {"part that misses the header", archive_, 8, wav_.size()},
      {"noise", folder_ / "noise.wav", 0, 0},
      {"whole archive", archive_, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SoundInstance::Open(mixer_, c.path, c.offset, c.size), nullptr) << c.name;
    EXPECT_EQ(LogEvents().back(), "sound open failed " + c.path.string() + " " +
                                      std::to_string(c.offset) + " " + std::to_string(c.size))
        << c.name;
  }
}

// A sound of a few frames starts and ends within one step of the output; whoever looks next must
// still learn that it played, silent or not.
TEST_F(SoundInstanceTest, AShortSoundThatEndedBetweenTwoLooksHasPlayed) {
  const struct {
    std::size_t frames;
    std::int16_t value;
  } cases[] = {{5, 0}, {5, 1000}, {100, 0}, {100, -1000}};
  SoundMixer mixer(44'100);
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> wav =
        testing::Pcm16Wav(44'100, 2, std::vector<std::int16_t>(2 * c.frames, c.value));
    testing::WriteText(folder_ / "short.wav", std::string(wav.begin(), wav.end()));
    const std::unique_ptr<SoundInstance> played =
        SoundInstance::Open(mixer, folder_ / "short.wav", 0, 0);
    // Opened from the same file but not started, which shows that having played belongs to the
    // instance.
    const std::unique_ptr<SoundInstance> waiting =
        SoundInstance::Open(mixer, folder_ / "short.wav", 0, 0);
    ASSERT_NE(played, nullptr) << c.frames;
    ASSERT_NE(waiting, nullptr) << c.frames;
    EXPECT_FALSE(played->HasPlayed()) << c.frames;
    played->Play(0);
    mixer.Advance(441);  // one 10-ms step of the headless output
    EXPECT_FALSE(played->IsPlaying()) << c.frames;
    EXPECT_TRUE(played->HasPlayed()) << c.frames;
    EXPECT_FALSE(waiting->IsPlaying()) << c.frames;
    EXPECT_FALSE(waiting->HasPlayed()) << c.frames;
  }
}

}  // namespace
}  // namespace ruvo::platform
