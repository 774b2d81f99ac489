#include "shell/window_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/clock.h"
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
  GeometryWindow game(0);
  SetDisplay(game.window(), 0);
  HandleDisplayChange(game.window(), DisplayChanged(1920, 1080));
  EXPECT_EQ(displayChangeState.load(), 0);
  HandleDisplayChange(game.window(), DisplayChanged(1280, 1024));
  EXPECT_EQ(displayChangeState.load(), kDisplayChangeReported);
  EXPECT_EQ(newDisplayWidth.load(), 1280);
  EXPECT_EQ(newDisplayHeight.load(), 1024);
  EXPECT_FALSE(refitOnNextSize.load());
}

TEST(HandleDisplayChange, KeepsTheStretchScreenTopmostAndRefitsTheNextSize) {
  GeometryWindow game(1);
  SetDisplay(game.window(), 1);
  windowTopmost = false;
  HandleDisplayChange(game.window(), DisplayChanged(1280, 1024));
  EXPECT_TRUE(windowTopmost.load());
  EXPECT_TRUE(refitOnNextSize.load());
}

// The desktop's mode changed under a window: the watcher fits it into the new work area.
TEST(WatchWindow, FitsTheWindowAgainAfterADisplayChange) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 0);
  game.window().ChangeDisplayMode({1280, 1024, 32, 60});
  game.TakeLog();
  displayChangeState = kRelayoutDue;
  desktopChangeCount = 2;
  relayoutRequested = true;
  WatchWindow(game.window());
  // The work area is 1280x984: the window shrinks to the picture it can show in it.
  EXPECT_EQ(game.TakeLog(), (Log{"window moved 0 117", "window resized 1264 711"}));
  EXPECT_EQ(CurrentPictureRect(), (PictureRect{0, 0, 1264, 711}));
  EXPECT_EQ(displayChangeState.load(), 0);
  EXPECT_EQ(desktopChangeCount.load(), 0);
  EXPECT_FALSE(relayoutRequested.load());
}

TEST(WatchWindow, CoversTheChangedDisplayInFullScreen) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 1);
  game.TakeLog();
  displayChangeState = kRelayoutDue;
  WatchWindow(game.window());
  EXPECT_EQ(game.TakeLog(), Log{});  // already over the whole 1280x720 display
  EXPECT_EQ(CurrentPictureRect(), (PictureRect{0, 0, 1280, 720}));
  EXPECT_EQ(displayChangeState.load(), 0);
}

TEST(WatchWindow, GivesUpWaitingForTheDisplayWhenTheWorkersStop) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 0);
  game.TakeLog();
  displayChangeState = kDisplayChangeReported;
  stopWorkers = true;
  WatchWindow(game.window());
  EXPECT_EQ(game.TakeLog(), Log{});
  EXPECT_EQ(displayChangeState.load(), kDisplayChangeReported);
}

TEST(EndOverdueSwitch, EndsAPresentationSwitchAtItsDeadline) {
  GeometryWindow game(1);
  StartClock(mainClock, 1);
  StartPresenterSwitch(kSwitchByShell);
  EXPECT_EQ(presenter.skipDrawing.load(), kSwitchByShell);
  const std::uint32_t deadline = switchDeadlineMs.load();
  EXPECT_FALSE(EndOverdueSwitch(deadline - 1));
  EXPECT_TRUE(PresenterSwitchPending());
  EXPECT_TRUE(EndOverdueSwitch(deadline));
  EXPECT_EQ(presenter.skipDrawing.load(), 0);
  EXPECT_EQ(switchDeadlineMs.load(), 0u);
  EXPECT_FALSE(EndOverdueSwitch(deadline + 1));
}

}  // namespace
}  // namespace ruvo
