// The sample game played headless: Page Up opens the backlog over the page on screen, Up shows
// the page before, Enter plays that page's voice again, Esc closes the backlog; then Ctrl skips the
// pages read before (the loop's page end is the same each time round) and stops at a new one. Keys
// are held for 150 ms, so that the input thread sees each press also on a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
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

using Area = testing::FrameArea;
using testing::PixelsDiffering;

// Where the backlog writes its page (samples/demo/scenario/seen0001.txt) and the sample game's
// name plate (samples/demo/system.txt).
constexpr Area kBacklogPage{40, 60, 300, 140};  // over the figure's head
constexpr Area kNamePlate{22, 306, 178, 334};

int BrightPixels(const testing::PngPixels& frame, const Area& area) {
  return testing::PixelsWhere(frame, area, [](std::uint32_t c) {
    // White text; the figure's face behind it is pink.
    return (c >> 16 & 0xFF) > 235 && (c >> 8 & 0xFF) > 235 && (c & 0xFF) > 235;
  });
}

std::uint32_t Green(const testing::PngPixels& frame, int x, int y) {
  return frame.rgb.at(static_cast<std::size_t>(y * frame.width + x)) >> 8 & 0xFF;
}

std::string Press(int ms, int key) {
  return "at " + std::to_string(ms) + " keydown " + std::to_string(key) + "\nat " +
         std::to_string(ms + 150) + " keyup " + std::to_string(key) + "\n";
}

TEST(BacklogDemo, PageUpOpensTheBacklogItsVoicePlaysAgainAndCtrlSkipsReadPages) {
  testing::TempFolder temp;
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", temp / "demo", fs::copy_options::recursive);
  const fs::path newest = temp / "newest.png";
  const fs::path older = temp / "older.png";
  const fs::path closed = temp / "closed.png";
  const fs::path skipped = temp / "skipped.png";
  const std::string control = Press(5000, 13) +  // to the loop's first page
                              Press(6500, 33) + "at 7300 capture " + newest.string() + "\n" +
                              Press(7500, 38) + "at 8300 capture " + older.string() + "\n" +
                              Press(8500, 13) + Press(9000, 27) + "at 9800 capture " +
                              closed.string() + "\n" + Press(10000, 13) +
                              "at 11500 keydown 17\nat 14500 capture " + skipped.string() +
                              "\nanswer Yes\nat 15000 close\nat 40000 kill\n";
  const testing::HeadlessRun run = testing::RunHeadlessGame(temp.path(), temp / "demo", control);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::any_of(run.events.begin(), run.events.end(), [](const std::string& e) {
    return e.find("messagebox") != std::string::npos && e.find("-> Yes") != std::string::npos;
  })) << "the game was still running when the player closed it";

  const testing::PngPixels newestPage = testing::ReadPng(newest);
  const testing::PngPixels olderPage = testing::ReadPng(older);
  const testing::PngPixels back = testing::ReadPng(closed);
  const testing::PngPixels skippedTo = testing::ReadPng(skipped);
  for (const testing::PngPixels* frame : {&newestPage, &olderPage, &back, &skippedTo})
    ASSERT_EQ(frame->width, 640);

  EXPECT_GT(BrightPixels(newestPage, kBacklogPage), 100) << "the page on screen, again";
  EXPECT_GT(PixelsDiffering(newestPage, back, kNamePlate), 1000) << "the message window is hidden";
  EXPECT_GT(PixelsDiffering(newestPage, olderPage, kBacklogPage), 200)
      << "Up shows the page before";
  EXPECT_EQ(BrightPixels(back, kBacklogPage), 0) << "Esc closed the backlog";

  // The first page's voice: played with the page, and once more from the backlog.
  std::vector<std::string> voices;
  for (const std::string& e : run.events) {
    if (e.starts_with("sound create ") && e.find("koe/aoi_0001.ogg") != std::string::npos)
      voices.push_back(e.substr(13, e.find(' ', 13) - 13));
  }
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_TRUE(std::find(run.events.begin(), run.events.end(), "sound play " + voices[1] + " 0") !=
              run.events.end());

  EXPECT_GT(Green(back, 600, 10), 0x90u) << "the sky";
  EXPECT_LT(Green(skippedTo, 600, 10), 0x60u) << "the read pages went by up to the evening";
}

}  // namespace
}  // namespace ruvo
