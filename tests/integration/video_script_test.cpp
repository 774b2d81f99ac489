// Scripts that play videos, run by the program headless: what the video log lines show, when the
// waits end, what the captured frames show of the video, and where the video and its pointer test
// lie after the window changed size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/config_description.h"
#include "common/script_assembler.h"
#include "graphics/picture_rect.h"
#include "support/game_files.h"
#include "support/headless_game.h"
#include "support/png_read.h"
#include "support/temp_folder.h"
#include "support/test_videos.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;
using testing::kClipColours;
using testing::NearVideoColour;

constexpr int kGameWidth = 64;
constexpr int kGameHeight = 48;
constexpr int kMaximizeItem = 0xF030;
constexpr int kFullScreenItem = 1007;

struct TimedEvent {
  long ms = 0;
  std::string text;
};

class VideoScriptTest : public ::testing::Test {
 protected:
  static constexpr const char* kConfig =
      "gameTitle = \"videos\"\nscreenWidth = 64\nscreenHeight = 48\nseFolder = \"se\"\n"
      "videoFolder = \"video\"\naudioChannelCount = 4\nsaveFolder = \"save\"\ndiCount = 10\n";

  VideoScriptTest() {
    testing::WriteBytes(game / "system.dat", tools::BuildSystemDat(kConfig, "system.txt"));
    testing::WriteBytes(game / "video" / "clip.mpg", testing::TwoSecondClip());
    // Markers: the script plays one to show where it went.
    for (const char* marker : {"playing", "stopped", "after"}) {
      testing::WriteBytes(game / "se" / (std::string(marker) + ".wav"),
                          testing::Pcm16Wav(44100, 2, std::vector<std::int16_t>(20, 0)));
    }
  }

  // Runs `script` (SetDisplay 0 first; the game idles after it) with the player's `control`
  // lines, ended by closes at `endMs`.
  std::vector<TimedEvent> Play(const std::string& script, const std::string& control,
                               int endMs = 5000) {
    const tools::AssemblyResult scenario =
        tools::AssembleScenario("SetDisplay 0\n" + script + "\nProcPriorityON\nidle: GOTO idle",
                                {.sourceName = "seen0000"});
    EXPECT_TRUE(scenario.Ok()) << scenario.errors.front();
    testing::WriteBytes(game / "seen0000.sdt", scenario.file);
    const std::string end = "at " + std::to_string(endMs) + " close\nat " +
                            std::to_string(endMs + 200) + " close\nat 30000 kill\n";
    fs::remove(temp / "events.log");
    const testing::HeadlessRun run = testing::RunHeadlessGame(temp.path(), game, control + end);
    EXPECT_EQ(run.exitCode, 0);
    std::vector<TimedEvent> events;
    std::ifstream log(temp / "events.log");
    for (std::string line; std::getline(log, line);) {
      if (std::getenv("VIDEO_DEBUG")) std::fprintf(stderr, "%s\n", line.c_str());
      const std::size_t space = line.find(' ');
      events.push_back({std::stol(line.substr(0, space)), line.substr(space + 1)});
    }
    return events;
  }

  static std::optional<long> TimeOf(const std::vector<TimedEvent>& events,
                                    const std::string& start) {
    for (const TimedEvent& e : events) {
      if (e.text.starts_with(start)) return e.ms;
    }
    return std::nullopt;
  }
  static int Count(const std::vector<TimedEvent>& events, const std::string& text) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const TimedEvent& e) { return e.text == text; }));
  }
  // How often the script played the marker sound.
  static int Marked(const std::vector<TimedEvent>& events, const std::string& marker) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const TimedEvent& e) {
      return e.text.starts_with("sound create") &&
             e.text.find(marker + ".wav") != std::string::npos;
    }));
  }
  static std::string Marker(const char* name) {
    return "AudioPlay 2, 1, 0, \"" + std::string(name) + ".wav\"\n";
  }

  std::string Capture(int ms, const std::string& name) const {
    return "at " + std::to_string(ms) + " capture " + (temp / (name + ".png")).string() + "\n";
  }
  testing::PngPixels Captured(const std::string& name) const {
    return testing::ReadPng(temp / (name + ".png"));
  }
  static std::uint32_t Pixel(const testing::PngPixels& frame, int x, int y) {
    return frame.rgb.at(static_cast<std::size_t>(y * frame.width + x));
  }

  testing::TempFolder temp;
  fs::path game = temp / "game";
};

// The whole clip plays, the wait lasts until its end, the mode answers as it goes, and the video
// shows over the whole picture until it is released.
TEST_F(VideoScriptTest, PlaysToTheEndWhileTheWaitHolds) {
  const std::vector<TimedEvent> events =
      Play("GetVideoPlayMode DI[0]\nif{ DI[0] == 1\n" + Marker("playing") + "}\n" +
               "PlayVideo \"clip.mpg\"\nGetVideoPlayMode DI[1]\nif{ DI[1] == 1\n" +
               Marker("playing") + "}\nVideoWait\nGetVideoPlayMode DI[2]\nif{ DI[2] == 0\n" +
               Marker("stopped") + "}\nWait 1500\nReleaseVideo\n" + Marker("after"),
           Capture(1200, "playing") + Capture(4800, "released"));
  const std::optional<long> play = TimeOf(events, "video play");
  const std::optional<long> end = TimeOf(events, "video end");
  const std::optional<long> close = TimeOf(events, "video close");
  ASSERT_TRUE(TimeOf(events, "video open ").has_value());
  ASSERT_TRUE(play && end && close);
  EXPECT_GE(*end - *play, 1900) << "the clip lasts two seconds";
  EXPECT_LT(*end - *play, 2600);
  EXPECT_GE(*close - *end, 1400) << "the wait ended with the video, then the script waited";
  EXPECT_EQ(Marked(events, "playing"), 1)
      << "the mode is 0 before the first video and 1 while one plays";
  EXPECT_EQ(Marked(events, "stopped"), 1) << "the mode is 0 once the video has ended";
  EXPECT_EQ(Marked(events, "after"), 1);
  EXPECT_EQ(Count(events, "request REQ_VIDEO_OPEN"), 1);
  EXPECT_EQ(Count(events, "request REQ_VIDEO_CLOSE"), 1);

  const testing::PngPixels playing = Captured("playing");
  ASSERT_EQ(playing.width, kGameWidth);
  const std::uint32_t centre = Pixel(playing, 32, 40);
  EXPECT_TRUE(NearVideoColour(centre, kClipColours[0]) || NearVideoColour(centre, kClipColours[1]))
      << std::hex << centre;
  EXPECT_EQ(Pixel(Captured("released"), 32, 40), 0u) << "the picture under the video is black";
}

TEST_F(VideoScriptTest, AClickEndsBothWaitsAndTheSkipKeyOnlyTheFirst) {
  const struct {
    const char* wait;
    std::string input;
    bool ends;
  } cases[] = {
      {"VideoWait", "at 900 click 10 10\n", true},
      {"VideoWaitNotSkip", "at 900 click 10 10\n", true},
      {"VideoWait", "at 900 keydown 17\nat 1100 keyup 17\n", true},
      {"VideoWaitNotSkip", "at 900 keydown 17\nat 1100 keyup 17\n", false},
  };
  for (const auto& c : cases) {
    const std::vector<TimedEvent> events =
        Play(std::string("PlayVideo \"clip.mpg\"\n") + c.wait + "\nReleaseVideo\n", c.input, 3200);
    const std::optional<long> play = TimeOf(events, "video play");
    const std::optional<long> close = TimeOf(events, "video close");
    ASSERT_TRUE(play && close) << c.wait << " " << c.input;
    EXPECT_EQ(!TimeOf(events, "video end").has_value() || *TimeOf(events, "video end") > *close,
              c.ends)
        << c.wait << " " << c.input;
    if (c.ends) {
      EXPECT_LT(*close, 1600) << c.wait << " " << c.input;
    }
  }
}

// A missing file and a file that is no video are reported by name; the wait after them does not
// wait.
TEST_F(VideoScriptTest, AMissingOrBrokenFileIsReportedAndNoWaitHangs) {
  testing::WriteBytes(game / "video" / "broken.mpg", testing::BytesOf("not a video at all"));
  const std::vector<TimedEvent> events = Play(
      "PlayVideo \"none.mpg\"\nVideoWait\nPlayVideoPos 0, 0, 8, 8, \"broken.mpg\"\n"
      "VideoWaitNotSkip\nReleaseVideo\n" +
          Marker("after"),
      "", 3000);
  std::vector<std::string> boxes;
  for (const TimedEvent& e : events) {
    if (e.text.starts_with("messagebox videos | ")) boxes.push_back(e.text);
  }
  EXPECT_EQ(boxes,
            (std::vector<std::string>{
                "messagebox videos | PlayVideo:　ファイル「none.mpg」が見つかりません | "
                "Retry/Cancel -> Cancel",
                "messagebox videos | PlayVideoPos:　ファイル「broken.mpg」を再生できません | "
                "Retry/Cancel -> Cancel"}));
  const std::optional<long> after = TimeOf(events, "sound create");
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(*after, 2000);
  EXPECT_FALSE(TimeOf(events, "video play").has_value());
}

TEST_F(VideoScriptTest, AFileCutInTheMiddleEndsTheWaitEarly) {
  tools::Bytes cut = testing::TwoSecondClip();
  cut.resize(cut.size() / 3);
  testing::WriteBytes(game / "video" / "cut.mpg", cut);
  const std::vector<TimedEvent> events =
      Play("PlayVideo \"cut.mpg\"\nVideoWait\n" + Marker("after"), "", 4000);
  const std::optional<long> play = TimeOf(events, "video play");
  const std::optional<long> end = TimeOf(events, "video end");
  const std::optional<long> after = TimeOf(events, "sound create");
  ASSERT_TRUE(play && end && after);
  EXPECT_LT(*end - *play, 1800);
  EXPECT_GE(*after, *end);
}

// The placed video scales with the picture: at the game size, maximised and on the full screen;
// and where the frame is painted in software.
TEST_F(VideoScriptTest, ThePlacementFollowsThePictureWhenTheWindowChangesSize) {
  // The video's last picture stays until it is released.
  testing::WriteBytes(game / "video" / "short.mpg", testing::ShortClip());
  const std::string script = "PlayVideoPos 16, 12, 32, 24, \"short.mpg\"\nVideoWait\n";
  const struct {
    const char* name;
    std::string change;  // control lines at 2000 ms, once the start has laid the window out
    bool software;
  } cases[] = {
      {"game size", "", false},
      {"maximised", "at 2000 menu " + std::to_string(kMaximizeItem) + "\n", false},
      {"full screen", "at 2000 menu " + std::to_string(kFullScreenItem) + "\n", false},
      {"painted in software", "", true},
  };
  for (const auto& c : cases) {
    if (c.software) {
      // The DirectX setting file says "off"; the start asks whether to go on so, and goes on.
      testing::WriteBytes(
          game / "system.dat",
          tools::BuildSystemDat(std::string(kConfig) + "directXSettingFile = \"dx.dat\"\n",
                                "system.txt"));
      testing::WriteBytes(game / "save" / "dx.dat", tools::Bytes{0});
    }
    // The switch to the full screen takes a while in a slow build: the capture comes well after.
    Play(script, c.change + Capture(3800, "placed"), 4100);
    const testing::PngPixels frame = Captured("placed");
    ASSERT_GT(frame.width, 0) << c.name;
    PictureRect picture;
    FitPictureRect({kGameWidth, kGameHeight}, {frame.width, frame.height}, !c.software, picture);
    const platform::Rect video =
        GameRectToClient(picture, {kGameWidth, kGameHeight}, {16, 12, 48, 36});
    const platform::Point inside{(video.left + video.right) / 2, (video.top + video.bottom) / 2};
    EXPECT_TRUE(NearVideoColour(Pixel(frame, inside.x, inside.y), kClipColours[0]))
        << c.name << " " << std::hex << Pixel(frame, inside.x, inside.y);
    EXPECT_EQ(Pixel(frame, video.left - 2, video.top - 2), 0u) << c.name;
    EXPECT_EQ(Pixel(frame, video.right + 1, video.bottom + 1), 0u) << c.name;
    if (c.change.empty()) {
      EXPECT_EQ(frame.width, kGameWidth) << c.name;
    } else {
      EXPECT_GT(frame.width, 1000) << c.name;
    }
  }
}

TEST_F(VideoScriptTest, ThePointerOverTheVideoIsCapturedOnceUntilTheWaitEnds) {
  // Over the video (in the window's client area), a little further over it, away from it, back,
  // then the click that ends the wait (a second one in case the first came while the program was
  // too busy to see it).
  const std::vector<TimedEvent> events =
      Play("PlayVideoPos 16, 12, 32, 24, \"clip.mpg\"\nVideoWaitNotSkip\nReleaseVideo\n",
           "at 800 move 30 20\nat 1000 move 30 21\nat 1200 move 2 2\nat 1400 move 30 20\n"
           "at 1600 click 31 21\nat 1900 click 31 21\n",
           3000);
  EXPECT_EQ(Count(events, "mouse captured"), 2);
  EXPECT_EQ(Count(events, "mouse released"), 2);
  const std::optional<long> close = TimeOf(events, "video close");
  ASSERT_TRUE(close.has_value());
  const std::optional<long> end = TimeOf(events, "video end");
  EXPECT_TRUE(!end.has_value() || *end > *close) << "the click ended the wait";
}

}  // namespace
}  // namespace ruvo
