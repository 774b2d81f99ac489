/*
 * A table of desktop and game sizes is run through ChooseFullScreenMode, which picks a mode from
 * the desktop's aspect group that never exceeds the desktop.
 */
#include "script/display_mode_switcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruvo {
namespace {

struct ModeCase {
  const char* name;
  platform::DisplayMode desktop;
  platform::Point game;
  platform::Point expected;
};

// The result need not cover the game in both directions: on the 1280x768 desktop a 1024x768 game
// gets 1152x720, wider but lower. For a portrait desktop only the result is turned, while the game
// size is still passed as 1280 by 720.
const std::vector<ModeCase> kModeCases = {
    {"the game's own size in its group", {1920, 1080}, {1280, 720}, {1280, 720}},
    {"a smaller desktop of the same group", {1600, 900}, {1280, 720}, {1280, 720}},
    {"a desktop not in the table keeps its size", {1024, 600}, {1280, 720}, {1024, 600}},
    {"a game as large as the desktop", {1920, 1080}, {1920, 1080}, {1920, 1080}},
    {"never larger than the desktop", {1600, 900}, {3840, 2160}, {1600, 900}},
    {"the smallest mode larger than a small game", {1920, 1080}, {640, 480}, {1280, 720}},
    {"a 1280x1024 desktop takes 4:3 modes for a smaller game",
     {1280, 1024},
     {800, 600},
     {800, 600}},
    {"and its own mode for a game of its size", {1280, 1024}, {1280, 1024}, {1280, 1024}},
    {"a 1280x768 desktop takes 16:10 modes for a smaller game",
     {1280, 768},
     {1024, 768},
     {1152, 720}},
    {"a portrait desktop gets the mode turned", {1080, 1920}, {1280, 720}, {720, 1280}},
};

TEST(ChooseFullScreenMode, TakesTheNearestModeOfTheDesktopsAspect) {
  for (const ModeCase& c : kModeCases) {
    // The case's name is added to a failure's message, since the sizes alone do not tell which
    // rule broke.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseFullScreenMode(c.desktop, c.game.x, c.game.y), c.expected);
  }
}

}  // namespace
}  // namespace ruvo
