/*
 * Drives SetDisplay with a series of operands and compares the window log, the picture rectangle
 * and the display state that result. With directX 0 full screen changes the display mode;
 * otherwise the window is stretched over the unchanged desktop. The window comes from
 * GeometryWindow, whose log TakeLog hands over and empties, so a test can discard the lines of its
 * preparation. The last test covers RestoreDisplayMode, which puts the desktop's mode back.
 */
#include "shell/set_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/geometry_window.h"

namespace ruvo {
namespace {

using testing::GeometryWindow;
using Log = std::vector<std::string>;

// What the first SetDisplay 0 does to the hidden window: the windowed style with its sizing frame,
// then the window whose client area has the game size, centred in the 1920x1040 work area.
Log FirstWindowed(const std::string& style) {
  // Sizes are client sizes. The hidden window is 1286x749 outside; the new style's frame takes 16
  // and 39 off, which leaves 1270x710 until the window is resized to 1280x720. That makes it
  // 1296x759 outside, centred at (1920 - 1296) / 2 = 312 and (1040 - 759) / 2 = 140, rounded down.
  return {"window style " + style, "window resized 1270 710", "window moved 312 140",
          "window resized 1280 720", "window shown"};
}

// The first log is taken by value, so the shared constants passed in stay unchanged.
Log Joined(Log first, const Log& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct DisplayCase {
  const char* name;
  std::uint8_t directX;
  std::vector<std::int32_t> modes;  // the SetDisplay operands in turn
  Log log;
  PictureRect picture;
  // Going to the game's mode and back counts as two changes.
  std::int32_t desktopChanges;
};

// Without a frame the outer 1286x749 becomes the client size, before the window takes the 1280x720
// of the new mode.
const Log kModeChangedFullScreen = {"display mode 1280 720", "window style 0x82080000",
                                    "window resized 1286 749", "window resized 1280 720",
                                    "window shown"};
// Comes after FirstWindowed even when the first operand is 1: the window is placed at its windowed
// size first, and kStretchScreenOff brings it back to that place.
const Log kStretchScreenOn = {"window style 0x82080000",  "window resized 1296 759",
                              "window maximized",         "window moved 0 0",
                              "window resized 1920 1080", "window topmost on"};
const Log kStretchScreenOff = {"window style 0x02CF0000", "window resized 1920 1017",
                               "window restored",         "window moved 312 140",
                               "window resized 1280 720", "window topmost off"};
const PictureRect kGameSizePicture{0, 0, 1280, 720};

// With software painting full screen is a display-mode change; accelerated, the stretch screen.
const std::vector<DisplayCase> kDisplayCases = {
    {"windowed", 0, {0}, FirstWindowed("0x02CE0000"), kGameSizePicture, 0},
    {"full screen changes the display mode to the game's and covers it",
     0,
     {1},
     kModeChangedFullScreen,
     kGameSizePicture,
     1},
    {"full screen twice changes the display mode once",
     0,
     {1, 1},
     kModeChangedFullScreen,
     kGameSizePicture,
     1},
    {"any operand but 0 is full screen", 0, {7}, kModeChangedFullScreen, kGameSizePicture, 1},
    {"back to the window restores the desktop's mode",
     0,
     {1, 0},
     Joined(kModeChangedFullScreen,
            {"display mode 1920 1080", "window style 0x02CE0000", "window resized 1264 681",
             "window moved 312 140", "window resized 1280 720"}),
     kGameSizePicture,
     2},
    {"accelerated, windowed", 1, {0}, FirstWindowed("0x02CF0000"), kGameSizePicture, 0},
    {"the stretch screen over the whole display",
     1,
     {1},
     Joined(FirstWindowed("0x02CF0000"), kStretchScreenOn),
     {0, 0, 1920, 1080},
     0},
    {"the stretch screen twice",
     1,
     {1, 1},
     Joined(FirstWindowed("0x02CF0000"), kStretchScreenOn),
     {0, 0, 1920, 1080},
     0},
    {"back to the window where it was",
     1,
     {1, 0},
     Joined(Joined(FirstWindowed("0x02CF0000"), kStretchScreenOn), kStretchScreenOff),
     kGameSizePicture,
     0},
};

TEST(SetDisplay, ShowsTheWindowOrTheGameFullScreen) {
  for (const DisplayCase& c : kDisplayCases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    GeometryWindow game(rt, c.directX);
    // The operands of a row act on one Runtime, so a repeated 1 must add nothing to the log.
    for (const std::int32_t mode : c.modes) SetDisplay(rt, game.window(), mode);
    EXPECT_EQ(game.TakeLog(), c.log);
    EXPECT_TRUE(game.window().IsVisible());
    EXPECT_EQ(CurrentPictureRect(rt.layout), c.picture);
    EXPECT_EQ(rt.geometry.desktopChangeCount.load(), c.desktopChanges);
    EXPECT_EQ(rt.presenter.stretchScreen.load(), c.directX != 0 && c.modes.back() != 0 ? 1 : 0);
    // No presentation switch is left pending.
    EXPECT_FALSE(PresenterSwitchPending(rt));
    EXPECT_EQ(rt.presenter.switchDeadlineMs.load(), 0u);
    EXPECT_TRUE(rt.geometry.displaySetOnce.load());
  }
}

// The 1040 high work area leaves 1001 for the client once the frame's 39 is off. The expected
// client is 1000 high, and 1000 * 1920 / 1080 gives 1777 when rounded down.
TEST(SetDisplay, AGameLargerThanTheWorkAreaGetsTheLargestWindowOfItsAspect) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  rt.config.systemConfig.screenWidth = 1920;
  rt.config.systemConfig.screenHeight = 1080;
  SetDisplay(rt, game.window(), 0);
  const platform::Rect client = game.window().ClientRect();
  EXPECT_EQ(client, (platform::Rect{0, 0, 1777, 1000}));
  EXPECT_EQ(CurrentPictureRect(rt.layout), (PictureRect{0, 0, 1777, 1000}));
  const platform::Rect outer = game.window().WindowRect();
  EXPECT_GE(outer.top, 0);
  EXPECT_LE(outer.bottom, 1040);
}

TEST(RestoreDisplayMode, BringsTheDesktopsModeBackAtExitOnlyWhenItWasChanged) {
  {
    Runtime rt;
    GeometryWindow game(rt, 0);
    SetDisplay(rt, game.window(), 0);
    // Drops what SetDisplay logged, so that the next log holds the restore alone.
    game.TakeLog();
    RestoreDisplayMode(rt.displayModeSwitcher);
    EXPECT_EQ(game.TakeLog(), Log{});
  }
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 1);
  game.TakeLog();
  RestoreDisplayMode(rt.displayModeSwitcher);
  EXPECT_EQ(game.TakeLog(), Log{"display mode 1920 1080"});
}

}  // namespace
}  // namespace ruvo
