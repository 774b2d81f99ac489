// Whole scripts of picture commands run by the program, headless: the frames it presents (captured
// by the player several times; the last one shows where the script ended up) and its error boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/config_description.h"
#include "common/script_assembler.h"
#include "graphics/picture_files.h"
#include "support/file_text.h"
#include "support/game_files.h"
#include "support/headless_environment.h"
#include "support/headless_events.h"
#include "support/png_read.h"
#include "support/programs.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;
using testing::Bgr;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;

// Captures while the game runs; the closes end it once the script idles with its priority raised.
constexpr int kCaptureTimesMs[] = {1500, 3000, 5000};
constexpr const char* kEnd = "at 5500 close\nat 5700 close\nat 5900 close\nat 30000 kill\n";

// The transform renderer's pixels match within a few steps of each channel.
bool NearColour(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        3) {
      return false;
    }
  }
  return true;
}

testing::Picture Solid(int width, int height, Bgr colour) {
  return {width, height, std::vector<Bgr>(static_cast<std::size_t>(width * height), colour), {}};
}

class PictureScriptTest : public ::testing::Test {
 protected:
  PictureScriptTest() {
    const tools::Bytes config = tools::BuildSystemDat(
        "gameTitle = \"pictures\"\nscreenWidth = 64\nscreenHeight = 48\nobjCount = 8\n"
        "cgbCount = 8\ncgFolder = \"cg\"\nsaveFolder = \"save\"\n",
        "system.txt");
    testing::WriteBytes(game / "system.dat", config);
    Picture("red16.cg", testing::EncodeCg00(Solid(16, 16, {0, 0, 255})));
    Picture("green20.cg", testing::EncodeCg00(Solid(20, 20, {0, 255, 0})));
    Picture("blue.cg", testing::EncodeCg00(Solid(8, 8, {255, 0, 0})));
    Picture("wide.cg", testing::EncodeCg01(testing::EncodePng(Solid(8, 4, {255, 0, 0})), {}));
  }

  void Picture(const char* name, const testing::Bytes& file) {
    testing::WriteBytes(game / "cg" / name, file);
  }

  // Runs the game on `script` (which then idles) and returns its events; `lastFrame` is the last
  // frame captured.
  std::vector<std::string> Play(const std::string& script) {
    const tools::AssemblyResult scenario = tools::AssembleScenario(
        script + "\nProcPriorityON\nidle: GOTO idle", {.sourceName = "seen0000"});
    EXPECT_TRUE(scenario.Ok()) << scenario.errors.front();
    testing::WriteBytes(game / "seen0000.sdt", scenario.file);
    std::string control;
    for (const int ms : kCaptureTimesMs) {
      control += "at " + std::to_string(ms) + " capture " + Capture(ms).string() + "\n";
    }
    testing::WriteText(temp / "control.txt", control + kEnd);
    const testing::HeadlessEnvironment environment(temp.path());
    EXPECT_EQ(testing::RunProgram({std::string(RUVO_BINARY_DIR) + "/ruvo", game.string()}).exitCode,
              0);
    lastFrame = testing::ReadPng(Capture(kCaptureTimesMs[std::size(kCaptureTimesMs) - 1]));
    EXPECT_EQ(lastFrame.width, 64);
    return testing::ReadHeadlessEvents(temp / "events.log");
  }

  fs::path Capture(int ms) const { return temp / ("frame" + std::to_string(ms) + ".png"); }
  std::uint32_t LastFramePixel(int x, int y) const {
    return lastFrame.rgb.at(static_cast<std::size_t>(y * lastFrame.width + x));
  }

  static std::vector<std::string> ErrorBoxes(const std::vector<std::string>& events) {
    std::vector<std::string> boxes;
    for (const std::string& e : events) {
      if (e.starts_with("messagebox pictures | "))
        boxes.push_back(e.substr(22, e.rfind(" | ") - 22));
    }
    return boxes;
  }

  testing::TempFolder temp;
  fs::path game = temp / "game";
  testing::PngPixels lastFrame;
};

TEST_F(PictureScriptTest, OnlyCommittedChangesAreEverShown) {
  Play("LoadOBJ 0, \"red16.cg\"\nShowOBJ 0, 1\nDisp\nLoadOBJ 0, \"blue.cg\"");
  EXPECT_EQ(LastFramePixel(0, 0), kRed);
  EXPECT_EQ(LastFramePixel(15, 15), kRed);
  EXPECT_EQ(LastFramePixel(16, 0), kBlack);
}

// Object 0 shows buffer 2 by link, object 3 buffer 4 until that is released; object 1 is the wide
// picture turned by 90 degrees over the red one.
TEST_F(PictureScriptTest, LinkedBuffersTurnedPicturesAndErrors) {
  const std::vector<std::string> events = Play(
      "LoadCGB 2, \"red16.cg\"\nCGBLink 0, 2\nShowOBJ 0, 1\n"
      "LoadOBJTrans 1, \"wide.cg\", 12, 6, 0, 0, 8, 4, 90, 2\nShowOBJ 1, 1\n"
      "LoadCGB 4, \"green20.cg\"\nCGBLink 3, 4\nShowOBJ 3, 1\nDisp\n"
      "ReleaseCGB 4\nDisp\n"
      "LoadOBJ 5, \"missing.cg\"\nLoadOBJ 99, \"red16.cg\"");
  // Unturned, the wide picture would cover (0, 0)-(12, 6); turned about its centre it stands
  // upright in the middle of that.
  for (const auto& [x, y] : {std::pair{4, 1}, std::pair{4, 8}}) {
    EXPECT_TRUE(NearColour(LastFramePixel(x, y), kBlue)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{10, 3}, std::pair{4, 14}}) {
    EXPECT_EQ(LastFramePixel(x, y), kRed) << x << "," << y;
  }
  EXPECT_EQ(LastFramePixel(18, 18), kBlack) << "the released buffer's object is gone";
  EXPECT_EQ(ErrorBoxes(events),
            (std::vector<std::string>{"画像ファイルが読み込めません　『missing.cg』",
                                      "指定レイヤー番号「99」が範囲外です"}));
}

TEST_F(PictureScriptTest, ALockedDisplayKeepsThePictureAndTheScriptGoesOn) {
  const std::vector<std::string> events = Play(
      "LoadOBJ 0, \"red16.cg\"\nShowOBJ 0, 1\nDisp\n"
      "DISPLock 1\nLoadOBJ 0, \"blue.cg\"\nDisp\nLoadOBJ 99, \"red16.cg\"");
  EXPECT_EQ(LastFramePixel(0, 0), kRed);
  EXPECT_EQ(ErrorBoxes(events), std::vector<std::string>{"指定レイヤー番号「99」が範囲外です"});
}

}  // namespace
}  // namespace ruvo
