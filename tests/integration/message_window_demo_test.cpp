// The sample game played headless: its first page shows the speaker's name plate and the typed
// text, the page waits for the player at its end, and the decide key brings the next page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/frame_areas.h"
#include "support/headless_game.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

// The sample game's text area and name area (samples/demo/system.txt) and its speaker's colour.
using Area = testing::FrameArea;
using testing::PixelsDiffering;
constexpr Area kTextArea{34, 360, 606, 460};
constexpr Area kNameArea{34, 309, 174, 333};
constexpr std::uint32_t kAoiColour = 0xFFC8D8;

bool NearColour(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        24) {
      return false;
    }
  }
  return true;
}

int PixelsNear(const testing::PngPixels& frame, const Area& area, std::uint32_t colour) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += NearColour(frame.rgb.at(static_cast<std::size_t>(y * frame.width + x)), colour);
    }
  }
  return count;
}

TEST(MessageWindowDemo, ShowsTheNameAndThePageAndADecideBringsTheNext) {
  testing::TempFolder temp;
  // The game writes its save folder next to itself: it runs from a copy.
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", temp / "demo", fs::copy_options::recursive);
  const fs::path typed = temp / "typed.png";
  const fs::path waiting = temp / "waiting.png";
  const fs::path next = temp / "next.png";
  const testing::HeadlessRun run =
      testing::RunHeadlessGame(temp.path(), temp / "demo",
                               "at 3000 capture " + typed.string() + "\nat 4500 capture " +
                                   waiting.string() + "\nat 5000 key 13\nat 7500 capture " +
                                   next.string() + "\nanswer Yes\nat 8000 close\nat 20000 kill\n");
  EXPECT_EQ(run.exitCode, 0) << "the player closed the game";
  const testing::PngPixels first = testing::ReadPng(typed);
  const testing::PngPixels second = testing::ReadPng(waiting);
  const testing::PngPixels third = testing::ReadPng(next);
  ASSERT_EQ(first.width, 640);
  ASSERT_EQ(second.width, 640);
  ASSERT_EQ(third.width, 640);

  EXPECT_GT(PixelsNear(first, kNameArea, kAoiColour), 20) << "the name in the speaker's colour";
  EXPECT_GT(PixelsNear(first, kTextArea, kAoiColour), 200) << "the page in the speaker's colour";
  EXPECT_EQ(PixelsDiffering(first, second, kTextArea), 0) << "the page waits for the player";
  EXPECT_GT(PixelsDiffering(first, third, kTextArea), 200) << "the decide brought the next page";
  EXPECT_GT(PixelsNear(third, kTextArea, kAoiColour), 200);
}

}  // namespace
}  // namespace ruvo
