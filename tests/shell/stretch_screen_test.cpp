/*
 * Checks when the title bar is shown over the stretch screen, when it is hidden again, and what
 * its buttons do to the display, the skip state and the pending interrupt. The tests build a fresh
 * Runtime with a GeometryWindow on it, choose the display with SetDisplay, then move the pointer
 * or call the function under test and read the result from rt or the window's log. SetDisplay has
 * to come first, because the bar is refused without a stretch screen. In the hover tests the
 * watcher runs on a second thread while the test's own thread serves its window calls.
 */
#include "shell/stretch_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "base/time.h"
#include "script/input_state.h"
#include "shell/set_display.h"
#include "shell/shutdown.h"
#include "shell/worker_threads.h"
#include "support/geometry_window.h"

namespace ruvo {
namespace {

using testing::GeometryWindow;

// Compares whole lines, so the expected text must include the bar's height and the window's name.
bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Serves the user-interface calls of the test's thread until `done` holds, at most a few seconds.
template <typename Done>
bool ServeUntil(platform::WindowSystem& window, Done done) {
  // With a sleep of 1 ms a round, 5000 rounds are about five seconds. A condition that already
  // holds ends the loop before anything is served.
  for (int round = 0; round < 5000 && !done(); ++round) {
    window.ServeUiCalls();
    SleepMs(1);
  }
  // Asked once more, so a condition met in the last round still counts.
  return done();
}

struct HoverCase {
  const char* name;
  std::uint8_t directX;
  std::int32_t mode;
  platform::Point pointer;
  bool shown;
};

// The strip is 26 rows high: y 25 is inside and y 26 outside. The last two cases keep the first
// one's pointer and change one setting each, which shows that both directX 1 and mode 1 are
// needed.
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
    Runtime rt;
    GeometryWindow game(rt, c.directX);
    SetDisplay(rt, game.window(), c.mode);
    game.window().WarpPointer(c.pointer);
    // Drops what SetDisplay logged, so the search below sees only the lines of the hover check.
    game.TakeLog();
    FollowPointerForTitleBar(rt, game.window());
    EXPECT_EQ(rt.presenter.titleBarShown.load(), c.shown ? 1 : 0);
    EXPECT_EQ(Logged(game.TakeLog(), "titlebar shown 26 game"), c.shown);
  }
}

TEST(TitleBarHoverThread, ShowsTheBarWhileThePointerIsAtTheTopEdgeOfTheStretchScreen) {
  Runtime rt;
  GeometryWindow game(rt, 1);
  // The pointer's moves wake the thread, as the window procedure does.
  game.window().SetEventHandler(
      [&](const platform::WindowEvent&) { WakeWindowWatchers(rt.input); });
  SetDisplay(rt, game.window(), 1);
  // Starts well below the strip, so the bar can only come from the later move to y 3.
  game.window().WarpPointer({800, 600});
  std::thread hover(TitleBarHoverThread, std::ref(rt));

  game.window().WarpPointer({800, 3});
  // The thread asks for the bar through a request that this thread must serve, so a plain wait
  // here would never see it shown.
  EXPECT_TRUE(ServeUntil(game.window(), [&] { return rt.presenter.titleBarShown.load() != 0; }));
  game.window().WarpPointer({800, 600});
  EXPECT_TRUE(ServeUntil(game.window(), [&] { return rt.presenter.titleBarShown.load() == 0; }));

  rt.workers.Stop();
  // The thread may still need a call served while it ends, so the join waits until the worker
  // count is zero.
  EXPECT_TRUE(ServeUntil(game.window(), [&] { return rt.workers.liveWorkerCount.load() == 0; }));
  hover.join();
  const std::vector<std::string> log = game.TakeLog();
  const auto shown = std::find(log.begin(), log.end(), "titlebar shown 26 game");
  // Must stop the test on failure, because the next line reads the entry before the one found.
  ASSERT_NE(shown, log.end());
  EXPECT_EQ(*(shown - 1), "request REQ_TITLEBAR_SHOW");
  EXPECT_TRUE(std::find(shown, log.end(), "titlebar hidden") != log.end());
}

// The pointer stays at y 3 throughout, so the hiding comes from the thread's end and not from a
// move.
TEST(TitleBarHoverThread, HidesAShownBarAsItEnds) {
  Runtime rt;
  GeometryWindow game(rt, 1);
  SetDisplay(rt, game.window(), 1);
  game.window().WarpPointer({800, 3});
  std::thread hover(TitleBarHoverThread, std::ref(rt));
  EXPECT_TRUE(ServeUntil(game.window(), [&] { return rt.presenter.titleBarShown.load() != 0; }));
  rt.workers.Stop();
  EXPECT_TRUE(ServeUntil(game.window(), [&] { return rt.workers.liveWorkerCount.load() == 0; }));
  hover.join();
  EXPECT_EQ(rt.presenter.titleBarShown.load(), 0);
}

// The result tells whether the bar changed: it is false in a window, for a second show, and for a
// hide when SetDisplay has already hidden it.
TEST(ShowStretchTitleBar, OnlyOverTheStretchScreenAndOnce) {
  Runtime rt;
  GeometryWindow game(rt, 1);
  SetDisplay(rt, game.window(), 0);
  EXPECT_FALSE(ShowStretchTitleBar(rt, true));
  SetDisplay(rt, game.window(), 1);
  EXPECT_TRUE(ShowStretchTitleBar(rt, true));
  EXPECT_FALSE(ShowStretchTitleBar(rt, true));
  // A SetDisplay hides it.
  SetDisplay(rt, game.window(), 1);
  EXPECT_EQ(rt.presenter.titleBarShown.load(), 0);
  EXPECT_FALSE(ShowStretchTitleBar(rt, false));
}

struct ActionCase {
  const char* name;
  platform::TitleBarAction action;
  std::int32_t screenSwitchSeen;
  bool stretchAfter;
  bool minimized;
  std::uint8_t pendingAfter;
};

// The minimise case has the script configured yet expects no request, and close asks for the exit
// script without one.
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
    Runtime rt;
    GeometryWindow game(rt, 1);
    rt.config.systemConfig.screenSwitchScript.seen = c.screenSwitchSeen;
    SetDisplay(rt, game.window(), 1);
    // Without a bar on screen, the check that it is hidden afterwards would prove nothing.
    ASSERT_TRUE(ShowStretchTitleBar(rt, true));
    rt.input.skipOn = 1;
    HandleTitleBarAction(rt, game.window(), c.action);
    EXPECT_EQ(rt.presenter.stretchScreen.load() != 0, c.stretchAfter);
    EXPECT_EQ(game.window().IsMinimized(), c.minimized);
    EXPECT_EQ(rt.input.pendingInterrupt.load(), c.pendingAfter);
    if (c.action != platform::TitleBarAction::Close) {
      EXPECT_EQ(rt.presenter.titleBarShown.load(), 0);
    }
    if (c.action == platform::TitleBarAction::Minimize) {
      EXPECT_EQ(rt.input.skipOn.load(), 0);
    }
    if (c.action == platform::TitleBarAction::Windowed) {
      EXPECT_FALSE(rt.geometry.windowTopmost.load());
      EXPECT_EQ(CurrentPictureRect(rt.layout), (PictureRect{0, 0, 1280, 720}));
    }
  }
}

}  // namespace
}  // namespace ruvo
