#include "shell/stretch_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/time.h"
#include "shell/input_state.h"
#include "shell/set_display.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"
#include "shell/worker_threads.h"
#include "support/geometry_window.h"

namespace ruvo {
namespace {

using testing::GeometryWindow;

bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Serves the user-interface calls of the test's thread until `done` holds, at most a few seconds.
template <typename Done>
bool ServeUntil(platform::WindowSystem& window, Done done) {
  for (int round = 0; round < 5000 && !done(); ++round) {
    window.ServeUiCalls();
    platform::SleepMs(1);
  }
  return done();
}

struct HoverCase {
  const char* name;
  std::uint8_t directX;
  std::int32_t mode;
  platform::Point pointer;
  bool shown;
};

const std::vector<HoverCase> kHoverCases = {
    {"the top strip of the stretch screen", 1, 1, {600, 0}, true},
    {"its last row", 1, 1, {1919, 25}, true},
    {"just below the strip", 1, 1, {600, 26}, false},
    {"left of the screen", 1, 1, {-1, 10}, false},
    {"the top of a window", 1, 0, {600, 0}, false},
    {"full screen with software painting", 0, 1, {600, 0}, false},
};

TEST(FollowPointerForTitleBar, ShowsTheBarOnlyAtTheTopOfTheStretchScreen) {
  for (const HoverCase& c : kHoverCases) {
    SCOPED_TRACE(c.name);
    GeometryWindow game(c.directX);
    SetDisplay(game.window(), c.mode);
    game.window().WarpPointer(c.pointer);
    game.TakeLog();
    FollowPointerForTitleBar(game.window());
    EXPECT_EQ(presenter.titleBarShown.load(), c.shown ? 1 : 0);
    EXPECT_EQ(Logged(game.TakeLog(), "titlebar shown 26 game"), c.shown);
  }
}

TEST(TitleBarHoverThread, ShowsTheBarWhileThePointerIsAtTheTopEdgeOfTheStretchScreen) {
  GeometryWindow game(1);
  SetDisplay(game.window(), 1);
  game.window().WarpPointer({800, 600});
  std::thread hover(TitleBarHoverThread);

  game.window().WarpPointer({800, 3});
  EXPECT_TRUE(ServeUntil(game.window(), [] { return presenter.titleBarShown.load() != 0; }));
  game.window().WarpPointer({800, 600});
  EXPECT_TRUE(ServeUntil(game.window(), [] { return presenter.titleBarShown.load() == 0; }));

  stopWorkers = true;
  EXPECT_TRUE(ServeUntil(game.window(), [] { return liveWorkerCount.load() == 0; }));
  hover.join();
  const std::vector<std::string> log = game.TakeLog();
  const auto shown = std::find(log.begin(), log.end(), "titlebar shown 26 game");
  ASSERT_NE(shown, log.end());
  EXPECT_EQ(*(shown - 1), "request REQ_TITLEBAR_SHOW");
  EXPECT_TRUE(std::find(shown, log.end(), "titlebar hidden") != log.end());
}

TEST(TitleBarHoverThread, HidesAShownBarAsItEnds) {
  GeometryWindow game(1);
  SetDisplay(game.window(), 1);
  game.window().WarpPointer({800, 3});
  std::thread hover(TitleBarHoverThread);
  EXPECT_TRUE(ServeUntil(game.window(), [] { return presenter.titleBarShown.load() != 0; }));
  stopWorkers = true;
  EXPECT_TRUE(ServeUntil(game.window(), [] { return liveWorkerCount.load() == 0; }));
  hover.join();
  EXPECT_EQ(presenter.titleBarShown.load(), 0);
}

TEST(ShowStretchTitleBar, OnlyOverTheStretchScreenAndOnce) {
  GeometryWindow game(1);
  SetDisplay(game.window(), 0);
  EXPECT_FALSE(ShowStretchTitleBar(presenter, true));
  SetDisplay(game.window(), 1);
  EXPECT_TRUE(ShowStretchTitleBar(presenter, true));
  EXPECT_FALSE(ShowStretchTitleBar(presenter, true));
  // A SetDisplay hides it.
  SetDisplay(game.window(), 1);
  EXPECT_EQ(presenter.titleBarShown.load(), 0);
  EXPECT_FALSE(ShowStretchTitleBar(presenter, false));
}

struct ActionCase {
  const char* name;
  platform::TitleBarAction action;
  std::int32_t screenSwitchSeen;
  bool stretchAfter;
  bool minimized;
  std::uint8_t pendingAfter;
};

const std::vector<ActionCase> kActionCases = {
    {"windowed, with the screen-switch script", platform::TitleBarAction::Windowed, 3, false, false,
     SYSREQ_SCREEN_SWITCH_SCRIPT},
    {"windowed, without one", platform::TitleBarAction::Windowed, -1, false, false, 0},
    {"minimise", platform::TitleBarAction::Minimize, 3, true, true, 0},
    {"close goes to the script", platform::TitleBarAction::Close, -1, true, false,
     SYSREQ_EXIT_SCRIPT},
};

TEST(HandleTitleBarAction, FollowsTheButtons) {
  for (const ActionCase& c : kActionCases) {
    SCOPED_TRACE(c.name);
    GeometryWindow game(1);
    systemConfig.screenSwitchScript.seen = c.screenSwitchSeen;
    pendingInterrupt = 0;
    SetDisplay(game.window(), 1);
    ASSERT_TRUE(ShowStretchTitleBar(presenter, true));
    skipOn = 1;
    HandleTitleBarAction(game.window(), c.action);
    EXPECT_EQ(presenter.stretchScreen.load() != 0, c.stretchAfter);
    EXPECT_EQ(game.window().IsMinimized(), c.minimized);
    EXPECT_EQ(pendingInterrupt.load(), c.pendingAfter);
    if (c.action != platform::TitleBarAction::Close) {
      EXPECT_EQ(presenter.titleBarShown.load(), 0);
    }
    if (c.action == platform::TitleBarAction::Minimize) {
      EXPECT_EQ(skipOn.load(), 0);
    }
    if (c.action == platform::TitleBarAction::Windowed) {
      EXPECT_FALSE(windowTopmost.load());
      EXPECT_EQ(CurrentPictureRect(), (PictureRect{0, 0, 1280, 720}));
    }
  }
}

}  // namespace
}  // namespace ruvo
