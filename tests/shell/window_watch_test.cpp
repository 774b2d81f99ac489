/*
 * Checks how the shell follows a change of the desktop's display, in two halves that meet in the
 * state kept in rt.geometry. HandleDisplayChange turns an event into that state, and WatchWindow
 * acts on it. The watcher tests set the state by hand, so they need no event. The last test covers
 * a separate deadline, the one that ends a presenter switch.
 */
#include "shell/window_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "shell/set_display.h"
#include "support/geometry_window.h"

namespace ruvo {
namespace {

using testing::GeometryWindow;
using Log = std::vector<std::string>;

platform::WindowEvent DisplayChanged(int width, int height) {
  return {.kind = platform::EventKind::DisplayChanged, .size = {width, height}};
}

TEST(HandleDisplayChange, NotesANewDisplaySizeButNotAChangedWorkAreaAlone) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 0);
  // The simulated desktop is already 1920x1080, so this event brings no new size and the state
  // stays 0.
  HandleDisplayChange(rt, game.window(), DisplayChanged(1920, 1080));
  EXPECT_EQ(rt.geometry.displayChangeState.load(), 0);
  HandleDisplayChange(rt, game.window(), DisplayChanged(1280, 1024));
  EXPECT_EQ(rt.geometry.displayChangeState.load(), kDisplayChangeReported);
  EXPECT_EQ(rt.geometry.newDisplayWidth.load(), 1280);
  EXPECT_EQ(rt.geometry.newDisplayHeight.load(), 1024);
  EXPECT_FALSE(rt.geometry.refitOnNextSize.load());
}

TEST(HandleDisplayChange, KeepsTheStretchScreenTopmostAndRefitsTheNextSize) {
  Runtime rt;
  GeometryWindow game(rt, 1);
  SetDisplay(rt, game.window(), 1);
  // Cleared first, so that the flag found set below can only come from the handler.
  rt.geometry.windowTopmost = false;
  HandleDisplayChange(rt, game.window(), DisplayChanged(1280, 1024));
  EXPECT_TRUE(rt.geometry.windowTopmost.load());
  EXPECT_TRUE(rt.geometry.refitOnNextSize.load());
}

// The desktop's mode changed under a window: the watcher fits it into the new work area.
TEST(WatchWindow, FitsTheWindowAgainAfterADisplayChange) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 0);
  game.window().ChangeDisplayMode({1280, 1024, 32, 60});
  // Drops the lines logged by the setup, leaving only what WatchWindow does for the comparison.
  game.TakeLog();
  rt.geometry.displayChangeState = kRelayoutDue;
  rt.geometry.desktopChangeCount = 2;
  rt.geometry.relayoutRequested = true;
  WatchWindow(rt, game.window());
  // The work area is 1280x984: the window shrinks to the picture it can show in it.
  EXPECT_EQ(game.TakeLog(), (Log{"window moved 0 117", "window resized 1264 711"}));
  // The width is 16 less than the work area's 1280, and 1264 * 720 / 1280 = 711 keeps the game's
  // proportions.
  EXPECT_EQ(CurrentPictureRect(rt.layout), (PictureRect{0, 0, 1264, 711}));
  EXPECT_EQ(rt.geometry.displayChangeState.load(), 0);
  EXPECT_EQ(rt.geometry.desktopChangeCount.load(), 0);
  EXPECT_FALSE(rt.geometry.relayoutRequested.load());
}

TEST(WatchWindow, CoversTheChangedDisplayInFullScreen) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 1);
  game.TakeLog();
  rt.geometry.displayChangeState = kRelayoutDue;
  WatchWindow(rt, game.window());
  EXPECT_EQ(game.TakeLog(), Log{});  // already over the whole 1280x720 display
  EXPECT_EQ(CurrentPictureRect(rt.layout), (PictureRect{0, 0, 1280, 720}));
  EXPECT_EQ(rt.geometry.displayChangeState.load(), 0);
}

TEST(WatchWindow, GivesUpWaitingForTheDisplayWhenTheWorkersStop) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 0);
  game.TakeLog();
  rt.geometry.displayChangeState = kDisplayChangeReported;
  // With the workers stopped beforehand, the call returns without a new layout, and the reported
  // change stays recorded.
  rt.workers.Stop();
  WatchWindow(rt, game.window());
  EXPECT_EQ(game.TakeLog(), Log{});
  EXPECT_EQ(rt.geometry.displayChangeState.load(), kDisplayChangeReported);
}

TEST(EndOverdueSwitch, EndsAPresentationSwitchAtItsDeadline) {
  Runtime rt;
  GeometryWindow game(rt, 1);
  StartClock(rt.mainClock, 1);
  StartPresenterSwitch(rt, kSwitchByShell);
  EXPECT_EQ(rt.presenter.skipDrawing.load(), kSwitchByShell);
  // Read back from the runtime, so the test does not depend on how long a switch may take.
  const std::uint32_t deadline = rt.presenter.switchDeadlineMs.load();
  EXPECT_FALSE(EndOverdueSwitch(rt, deadline - 1));
  EXPECT_TRUE(PresenterSwitchPending(rt));
  // The deadline itself already counts as overdue; one millisecond earlier did not.
  EXPECT_TRUE(EndOverdueSwitch(rt, deadline));
  EXPECT_EQ(rt.presenter.skipDrawing.load(), 0);
  EXPECT_EQ(rt.presenter.switchDeadlineMs.load(), 0u);
  // Ending the switch cleared its deadline, so a later time finds nothing left to end.
  EXPECT_FALSE(EndOverdueSwitch(rt, deadline + 1));
}

}  // namespace
}  // namespace ruvo
