// The sample game played headless: its first page shows the speaker's name plate and the typed
// text, the page waits for the player at its end with the click-wait indicator blinking after its
// last character, and the decide key brings the next page.
#include <gtest/gtest.h>

#include <algorithm>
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
using testing::NearColour;
using testing::PagePixelsDiffering;
constexpr Area kTextArea{34, 360, 606, 460};
constexpr Area kNameArea{34, 309, 174, 333};
constexpr std::uint32_t kAoiColour = 0xFFC8D8;
constexpr std::uint32_t kIndicatorColour = testing::kDemoIndicatorColour;

int PixelsNear(const testing::PngPixels& frame, const Area& area, std::uint32_t colour) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += NearColour(frame.rgb.at(static_cast<std::size_t>(y * frame.width + x)), colour);
    }
  }
  return count;
}

// The bounds of the pixels near `colour` in the area (left > right when there are none).
Area BoundsOf(const testing::PngPixels& frame, const Area& area, std::uint32_t colour) {
  Area bounds{area.right, area.bottom, area.left - 1, area.top - 1};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!NearColour(frame.rgb.at(static_cast<std::size_t>(y * frame.width + x)), colour))
        continue;
      bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                std::max(bounds.bottom, y)};
    }
  }
  return bounds;
}

TEST(MessageWindowDemo, ShowsTheNameAndThePageAndADecideBringsTheNext) {
  testing::TempFolder temp;
  // The game writes its save folder next to itself: it runs from a copy.
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", temp / "demo", fs::copy_options::recursive);
  const fs::path typed = temp / "typed.png";
  const fs::path waiting = temp / "waiting.png";
  const fs::path next = temp / "next.png";
  // The first page is typed by kTypedMs also on a slow build; from then until 4500 ms, a capture
  // every 250 ms: the indicator blinks at half a second.
  constexpr int kTypedMs = 3500;
  std::string blinks;
  for (int at = kTypedMs + 250; at < 4500; at += 250)
    blinks += "at " + std::to_string(at) + " capture " +
              (temp / (std::to_string(at) + ".png")).string() + "\n";
  const testing::HeadlessRun run = testing::RunHeadlessGame(
      temp.path(), temp / "demo",
      "at " + std::to_string(kTypedMs) + " capture " + typed.string() + "\n" + blinks +
          "at 4500 capture " + waiting.string() + "\nat 5000 key 13\nat 7500 capture " +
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
  EXPECT_EQ(PagePixelsDiffering(first, second, kTextArea), 0) << "the page waits for the player";
  EXPECT_GT(PagePixelsDiffering(first, third, kTextArea), 200)
      << "the decide brought the next page";

  // While the page waits, the indicator is on and off in turn, right of the text's last character
  // and within its line.
  const Area text = BoundsOf(first, kTextArea, kAoiColour);
  int shown = 0, dark = 0;
  for (int at = kTypedMs; at <= 4500; at += 250) {
    const fs::path file = at == kTypedMs ? typed
                          : at == 4500   ? waiting
                                         : temp / (std::to_string(at) + ".png");
    const testing::PngPixels frame = testing::ReadPng(file);
    ASSERT_EQ(frame.width, 640) << at;
    const int lit = PixelsNear(frame, kTextArea, kIndicatorColour);
    if (lit == 0) {
      ++dark;
      continue;
    }
    ++shown;
    EXPECT_GT(lit, 30) << at;
    const Area indicator = BoundsOf(frame, kTextArea, kIndicatorColour);
    EXPECT_GT(indicator.left, text.right) << at << ": after the last character";
    EXPECT_GE(indicator.top, text.top) << at;
    EXPECT_LE(indicator.bottom, text.bottom) << at;
  }
  EXPECT_GT(shown, 0) << "the indicator shows while the page waits";
  EXPECT_GT(dark, 0) << "and blinks";
  EXPECT_GT(PixelsNear(third, kTextArea, kAoiColour), 200);
}

}  // namespace
}  // namespace ruvo
