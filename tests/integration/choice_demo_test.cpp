// The sample game's choice played headless: clicks take the pages up to the question
// "もう一度見ますか？", whose two items appear over the evening (a click beside them takes
// neither); a click on the second item, "もう一度", plays the scene again from its first page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/frame_areas.h"
#include "support/headless_game.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

using Area = testing::FrameArea;
using testing::PagePixelsDiffering;
using testing::PixelsDiffering;

// Inside the two items' frames (samples/demo/system.txt: 400 x 48 frames centred on x 320, the
// column centred on y 180 with 12 pixels between them), and the text area of the message window.
constexpr Area kFirstItem{140, 102, 500, 138};
constexpr Area kSecondItem{140, 162, 500, 198};
constexpr Area kTextArea{34, 360, 606, 460};
// Where the clicks that go on with the pages land: the message window, beside the items.
constexpr const char* kBesideTheItems = "320 400";
constexpr const char* kOnTheSecondItem = "320 180";

// The share of the area's pixels that are dark: the translucent dark frame over the picture.
double DarkShare(const testing::PngPixels& frame, const Area& area) {
  int dark = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t p = frame.rgb.at(static_cast<std::size_t>(y * frame.width + x));
      dark += (p >> 16 & 0xFF) < 70 && (p >> 8 & 0xFF) < 70;
    }
  }
  return static_cast<double>(dark) / ((area.right - area.left) * (area.bottom - area.top));
}

TEST(ChoiceDemo, ClickingTheSecondItemPlaysTheSceneAgain) {
  testing::TempFolder temp;
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", temp / "demo", fs::copy_options::recursive);
  const fs::path firstPage = temp / "first.png";
  const fs::path choice = temp / "choice.png";
  const fs::path again = temp / "again.png";
  // The first page is typed by 3.5 s also on a slow build.
  std::string control = "at 3500 capture " + firstPage.string() + "\n";
  for (int ms = 4000; ms <= 16000; ms += 500)
    control += "at " + std::to_string(ms) + " click " + kBesideTheItems + "\n";
  control += "at 16500 capture " + choice.string() + "\nat 17000 click " + kOnTheSecondItem +
             "\nat 21500 capture " + again.string() +
             "\nanswer Yes\nat 22000 close\nat 40000 kill\n";
  const testing::HeadlessRun run = testing::RunHeadlessGame(temp.path(), temp / "demo", control);
  EXPECT_EQ(run.exitCode, 0) << "the player closed the game";

  const testing::PngPixels first = testing::ReadPng(firstPage);
  const testing::PngPixels asked = testing::ReadPng(choice);
  const testing::PngPixels replayed = testing::ReadPng(again);
  ASSERT_EQ(first.width, 640);
  ASSERT_EQ(asked.width, 640) << "the question waits for the player";
  ASSERT_EQ(replayed.width, 640) << "the game did not end after the choice";
  EXPECT_GT(DarkShare(asked, kFirstItem), 0.7) << "the first item's frame";
  EXPECT_GT(DarkShare(asked, kSecondItem), 0.7) << "the second item's frame";
  EXPECT_LT(DarkShare(replayed, kSecondItem), 0.3) << "the items are gone";
  EXPECT_EQ(PagePixelsDiffering(first, replayed, kTextArea), 0) << "the first page again";
  EXPECT_EQ(PixelsDiffering(first, replayed, {0, 0, 640, 40}), 0) << "under the morning sky";
}

}  // namespace
}  // namespace ruvo
