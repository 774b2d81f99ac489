// Buttons and auto mode in whole games run headless: the player's pointer and clicks against
// overlapping layer buttons (the frames show the hover, press and release pictures and which
// button took each click), and auto mode turning a page once the voice has ended (the sound lines'
// times in the log).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/config_description.h"
#include "common/script_assembler.h"
#include "graphics/picture_files.h"
#include "support/frame_areas.h"
#include "support/game_files.h"
#include "support/headless_game.h"
#include "support/png_read.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;
using testing::Bgr;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kMagenta = 0xFF00FF;

testing::Picture Solid(int width, int height, Bgr colour) {
  return {width, height, std::vector<Bgr>(static_cast<std::size_t>(width * height), colour), {}};
}

// 40 x 40, opaque left of x = 20, transparent right of it.
testing::Picture LeftHalf(Bgr colour) {
  testing::Picture p = Solid(40, 40, colour);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) p.mask.push_back(x < 20 ? 255 : 0);
  }
  return p;
}

// The games end when the player closes the window and answers the question.
const std::string kGameEnd = "saveFolder = \"save\"\nexitScript.builtInExitPrompt = 1\n";

std::string Assemble(const std::string& source) {
  const tools::AssemblyResult scenario =
      tools::AssembleScenario(source, {.sourceName = "seen0000"});
  EXPECT_TRUE(scenario.Ok()) << scenario.errors.front();
  return std::string(scenario.file.begin(), scenario.file.end());
}

// Object 2 is red all over; object 5 above it is blue on its left half and transparent on the
// right. Button 0 lies on object 5 (hover process 1 lights it white, its click shows it yellow for
// a moment and marks green in the corner), button 1 on object 2 (its click marks magenta).
constexpr const char* kButtonScript = R"(
    SetDisplay 0
    LoadOBJ 2, "red.cg"
    LoadOBJ 5, "blue_half.cg"
    ShowOBJ 2, 1
    ShowOBJ 5, 1
    Disp
    SetButtonOBJ 0, 1, 5, 1, 0, "upper_click", 0, "upper_enter", 0, "upper_leave", 0
    SetButtonOBJ 1, 1, 2, 1, 0, "lower_click", -1, "", -1, "", 0
idle:
    WaitNotSkip 1000
    GOTO idle
upper_enter:
    LoadOBJ 5, "white_half.cg"
    ShowOBJ 5, 1
    Disp
    ReleaseProc
upper_leave:
    LoadOBJ 5, "blue_half.cg"
    ShowOBJ 5, 1
    Disp
    ReleaseProc
upper_click:
    LoadOBJ 5, "yellow_half.cg"
    ShowOBJ 5, 1
    Disp
    WaitNotSkip 800
    LoadOBJ 5, "white_half.cg"
    LoadOBJ 7, "green.cg"
    ShowOBJ 5, 1
    ShowOBJ 7, 1
    Disp
    return
lower_click:
    LoadOBJ 7, "magenta.cg"
    ShowOBJ 7, 1
    Disp
    return
)";

class ButtonGameTest : public ::testing::Test {
 protected:
  void WriteGame(const std::string& config, const std::string& script) {
    testing::WriteBytes(game / "system.dat", tools::BuildSystemDat(config, "system.txt"));
    testing::WriteBytes(game / "seen0000.sdt", testing::BytesOf(Assemble(script)));
  }
  void Picture(const char* name, const testing::Picture& picture) {
    testing::WriteBytes(game / "cg" / name, testing::EncodeCg00(picture));
  }
  fs::path Frame(const char* name) const { return temp / (std::string(name) + ".png"); }
  std::string CaptureAt(int ms, const char* name) const {
    return "at " + std::to_string(ms) + " capture " + Frame(name).string() + "\n";
  }
  // Masked pictures are blended, so their pixels match only nearly.
  bool PixelNear(const char* frame, int x, int y, std::uint32_t colour) const {
    return testing::NearColour(Pixel(frame, x, y), colour);
  }
  std::uint32_t Pixel(const char* frame, int x, int y) const {
    const testing::PngPixels pixels = testing::ReadPng(Frame(frame));
    if (pixels.width == 0) return 0xDEADBEEF;
    return pixels.rgb.at(static_cast<std::size_t>(y * pixels.width + x));
  }
  // The log's lines with their times.
  std::vector<std::pair<int, std::string>> TimedEvents() const {
    std::vector<std::pair<int, std::string>> events;
    std::ifstream log(temp / "events.log");
    for (std::string line; std::getline(log, line);) {
      const std::size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      events.emplace_back(std::atoi(line.substr(0, space).c_str()), line.substr(space + 1));
    }
    return events;
  }

  testing::TempFolder temp;
  fs::path game = temp / "game";
};

// The pointer over both buttons hovers the upper one, over its transparent half the lower one; the
// frames show the hover, press and release pictures and the corner mark of the button that took
// each click.
TEST_F(ButtonGameTest, TheTopmostOpaqueButtonTakesThePointerAndTheClick) {
  WriteGame(
      "gameTitle = \"buttons\"\nscreenWidth = 64\nscreenHeight = 48\nobjCount = 8\n"
      "buttonCount = 4\ncgFolder = \"cg\"\n" +
          kGameEnd,
      kButtonScript);
  Picture("red.cg", Solid(40, 40, {0, 0, 255}));
  Picture("blue_half.cg", LeftHalf({255, 0, 0}));
  Picture("white_half.cg", LeftHalf({255, 255, 255}));
  Picture("yellow_half.cg", LeftHalf({0, 255, 255}));
  Picture("green.cg", Solid(4, 4, {0, 255, 0}));
  Picture("magenta.cg", Solid(4, 4, {255, 0, 255}));
  const std::string control =
      "at 2000 move 10 10\n" + CaptureAt(2500, "hover") + "at 2600 click 10 10\n" +
      CaptureAt(2900, "pressed") + CaptureAt(4000, "released") + "at 4200 move 30 10\n" +
      CaptureAt(4700, "left") + "at 4800 click 30 10\n" + CaptureAt(5300, "lower") +
      "at 5400 click 50 30\n" + CaptureAt(5900, "nothing") +
      "answer Yes\nat 6400 close\nat 30000 kill\n";
  const testing::HeadlessRun run = testing::RunHeadlessGame(temp.path(), game, control);
  EXPECT_EQ(run.exitCode, 0);

  EXPECT_TRUE(PixelNear("hover", 10, 10, kWhite)) << "the upper button is hovered";
  EXPECT_EQ(Pixel("hover", 30, 10), kRed);
  EXPECT_TRUE(PixelNear("pressed", 10, 10, kYellow)) << "its press picture";
  EXPECT_TRUE(PixelNear("released", 10, 10, kWhite)) << "hovered again after the press";
  EXPECT_EQ(Pixel("released", 1, 1), kGreen) << "the upper button took the click";
  EXPECT_TRUE(PixelNear("left", 10, 10, kBlue)) << "left over its transparent half";
  EXPECT_EQ(Pixel("lower", 1, 1), kMagenta) << "the lower button took the click there";
  EXPECT_EQ(Pixel("nothing", 1, 1), kMagenta) << "no button outside them";
  int boxes = 0;
  for (const std::string& e : run.events) boxes += e.starts_with("messagebox");
  EXPECT_EQ(boxes, 1) << "only the question on closing";
}

// Buttons 0, 1 and 2 in the chain 2, 0, 9, 1 (entry 9 lies past the table of four); each one's
// enter script marks its colour in the corner. The arrow keys step along the chain, pass over the
// entry past the table and wrap at both ends.
TEST_F(ButtonGameTest, TheArrowKeysStepAlongTheChain) {
  WriteGame(
      "gameTitle = \"chain\"\nscreenWidth = 64\nscreenHeight = 48\nobjCount = 8\n"
      "buttonCount = 4\ncgFolder = \"cg\"\n" +
          kGameEnd,
      R"(
    SetDisplay 0
    SetButtonRect 0, 1, 40, 30, 48, 38, 0, -1, "", 0, "enter0", -1, "", 0
    SetButtonRect 1, 1, 50, 30, 58, 38, 0, -1, "", 0, "enter1", -1, "", 0
    SetButtonRect 2, 1, 40, 40, 48, 48, 0, -1, "", 0, "enter2", -1, "", 0
    SetButtonChain 2, 0, 9, 1
idle:
    WaitNotSkip 1000
    GOTO idle
enter0:
    LoadOBJ 7, "red.cg"
    GOTO mark
enter1:
    LoadOBJ 7, "green.cg"
    GOTO mark
enter2:
    LoadOBJ 7, "blue.cg"
mark:
    ShowOBJ 7, 1
    Disp
    ReleaseProc
)");
  Picture("red.cg", Solid(4, 4, {0, 0, 255}));
  Picture("green.cg", Solid(4, 4, {0, 255, 0}));
  Picture("blue.cg", Solid(4, 4, {255, 0, 0}));
  constexpr int kDown = 0x28;
  constexpr int kUp = 0x26;
  // Each key is held for 150 ms (less than the repeat delay), from two seconds on, when the
  // buttons are set even on a busy machine.
  const auto key = [](int ms, int vk) {
    return "at " + std::to_string(ms) + " keydown " + std::to_string(vk) + "\nat " +
           std::to_string(ms + 150) + " keyup " + std::to_string(vk) + "\n";
  };
  const std::string control =
      key(2000, kDown) + CaptureAt(2500, "first") + key(2600, kDown) + CaptureAt(3100, "second") +
      key(3200, kDown) + CaptureAt(3700, "past_missing") + key(3800, kDown) +
      CaptureAt(4300, "wrapped") + key(4400, kUp) + CaptureAt(4900, "up_wrapped") +
      "answer Yes\nat 5200 close\nat 30000 kill\n";
  const testing::HeadlessRun run = testing::RunHeadlessGame(temp.path(), game, control);
  EXPECT_EQ(run.exitCode, 0);

  EXPECT_EQ(Pixel("first", 1, 1), kBlue) << "the first entry, button 2";
  EXPECT_EQ(Pixel("second", 1, 1), kRed) << "button 0";
  EXPECT_EQ(Pixel("past_missing", 1, 1), kGreen) << "button 1, past the entry 9";
  EXPECT_EQ(Pixel("wrapped", 1, 1), kBlue) << "from the last entry to the first";
  EXPECT_EQ(Pixel("up_wrapped", 1, 1), kGreen) << "from the first entry to the last";
  int boxes = 0;
  for (const std::string& e : run.events) boxes += e.starts_with("messagebox");
  EXPECT_EQ(boxes, 1) << "only the question on closing";
}

// 16-bit stereo silence at 44.1 kHz lasting `ms`.
testing::FileBytes Silence(int ms) {
  return testing::Pcm16Wav(44100, 2, std::vector<std::int16_t>(2 * 441 * ms / 10, 0));
}

// Two pages, each with a voice of one second. With the voice wait the first page turns half a
// second after its voice has ended; without it the second turns after the delay, its voice still
// speaking.
TEST_F(ButtonGameTest, AutoModeTurnsThePageOnceTheVoiceHasEnded) {
  WriteGame(
      "gameTitle = \"auto\"\nscreenWidth = 64\nscreenHeight = 48\naudioChannelCount = 4\n"
      "seFolder = \"se\"\nkoeFolder = \"koe\"\nkoeChannel = 3\nkoeCharCount = 2\n" +
          kGameEnd,
      R"(
    SetDisplay 0
    AutoModeVoiceWait 1
    StartAutoMode 300, 500
    KoePlay 1, "first.wav"
    R
    AudioPlay 1, 1, 0, "turned1.wav"
    AutoModeVoiceWait 0
    KoePlay 1, "second.wav"
    R
    AudioPlay 1, 1, 0, "turned2.wav"
idle:
    WaitNotSkip 1000
    GOTO idle
)");
  testing::WriteBytes(game / "koe" / "first.wav", Silence(1000));
  testing::WriteBytes(game / "koe" / "second.wav", Silence(1000));
  testing::WriteBytes(game / "se" / "turned1.wav", Silence(100));
  testing::WriteBytes(game / "se" / "turned2.wav", Silence(100));
  const testing::HeadlessRun run =
      testing::RunHeadlessGame(temp.path(), game, "answer Yes\nat 5000 close\nat 30000 kill\n");
  EXPECT_EQ(run.exitCode, 0);

  // The time of the play of the sound made from `file`.
  const auto playedAt = [this](const std::string& file) -> std::optional<int> {
    std::string id;
    for (const auto& [ms, event] : TimedEvents()) {
      if (event.starts_with("sound create ") && event.find(file) != std::string::npos)
        id = event.substr(13, event.find(' ', 13) - 13);
      if (!id.empty() && event.starts_with("sound play " + id + " ")) return ms;
    }
    return std::nullopt;
  };
  const std::optional<int> first = playedAt("first.wav");
  const std::optional<int> turned1 = playedAt("turned1.wav");
  const std::optional<int> second = playedAt("second.wav");
  const std::optional<int> turned2 = playedAt("turned2.wav");
  ASSERT_TRUE(first && turned1 && second && turned2);
  // The voice's second and the gap, less a little for the log's stamps, which can come a few
  // milliseconds late on a busy machine.
  EXPECT_GE(*turned1 - *first, 1450) << "the voice's second and the gap";
  EXPECT_LT(*turned1 - *first, 2000);
  EXPECT_GE(*turned2 - *second, 300) << "the delay";
  EXPECT_LT(*turned2 - *second, 1000) << "without waiting for the voice";
}

// The sample game shows its own pointer; its switch in the top left corner lights under the
// pointer, and a click on it turns auto mode on without turning the page, which then turns by
// itself.
TEST(SampleGameButton, TheSwitchTurnsOnAutoMode) {
  testing::TempFolder temp;
  // The game writes its save folder next to itself: it runs from a copy.
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", temp / "demo", fs::copy_options::recursive);
  const auto frame = [&temp](const char* name) { return temp / (std::string(name) + ".png"); };
  const auto capture = [&frame](int ms, const char* name) {
    return "at " + std::to_string(ms) + " capture " + frame(name).string() + "\n";
  };
  const testing::HeadlessRun run = testing::RunHeadlessGame(
      temp.path(), temp / "demo",
      capture(6000, "plain") + "at 6100 move 30 20\n" + capture(6700, "lit") +
          "at 6900 click 30 20\n" + capture(7500, "on") + capture(11000, "turned") +
          "answer Yes\nat 11500 close\nat 30000 kill\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(std::find(run.events.begin(), run.events.end(), "cursor cursor.cur"), run.events.end());
  const testing::PngPixels plain = testing::ReadPng(frame("plain"));
  const testing::PngPixels lit = testing::ReadPng(frame("lit"));
  const testing::PngPixels on = testing::ReadPng(frame("on"));
  const testing::PngPixels turned = testing::ReadPng(frame("turned"));
  ASSERT_EQ(plain.width, 640);
  constexpr testing::FrameArea kSwitch{8, 8, 64, 36};
  constexpr testing::FrameArea kText{34, 360, 606, 460};
  EXPECT_GT(testing::PixelsDiffering(plain, lit, kSwitch), 100) << "lit under the pointer";
  EXPECT_GT(testing::PixelsDiffering(lit, on, kSwitch), 100) << "switched on";
  EXPECT_EQ(testing::PagePixelsDiffering(lit, on, kText), 0)
      << "the click on the switch does not turn the page";
  EXPECT_GT(testing::PagePixelsDiffering(on, turned, kText), 200) << "auto mode turned the page";
}

}  // namespace
}  // namespace ruvo
