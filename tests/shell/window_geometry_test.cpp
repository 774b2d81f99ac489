#include "shell/window_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/input_state.h"
#include "shell/set_display.h"
#include "support/geometry_window.h"

namespace ruvo {
namespace {

using platform::EventKind;
using testing::GeometryWindow;
using Log = std::vector<std::string>;

// The fitted 1280x720 window in the 1920x1040 work area.
constexpr platform::Rect kFittedWindow{312, 140, 1608, 899};

platform::WindowEvent SizeEvent(EventKind kind) { return {.kind = kind}; }

TEST(HandleWindowSizeEvent, FollowsTheShowState) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 0);
  HandleWindowSizeEvent(game.window(), SizeEvent(EventKind::Maximized));
  EXPECT_EQ(windowShowState.load(), kShowMaximized);
  keyDown[13] = 1;
  skipOn = 1;
  HandleWindowSizeEvent(game.window(), SizeEvent(EventKind::Minimized));
  EXPECT_EQ(windowShowState.load(), kShowMinimized);
  EXPECT_EQ(keyDown[13].load(), 0);
  EXPECT_EQ(skipOn.load(), 0);
  HandleWindowSizeEvent(game.window(), SizeEvent(EventKind::Restored));
  EXPECT_EQ(windowShowState.load(), kShowNormal);
  EXPECT_TRUE(eraseOnNextPaint.load());
}

TEST(HandleWindowSizeEvent, KeepsThePlayersResizeInTheGamesAspect) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 0);
  game.TakeLog();
  // The player drags the right edge 296 pixels to the left.
  game.window().SetWindowRect({312, 140, 1312, 899});
  HandleWindowSizeEvent(game.window(), SizeEvent(EventKind::Resized));
  EXPECT_EQ(game.TakeLog(), (Log{"window resized 984 720", "window resized 983 553"}));
  EXPECT_EQ(CurrentPictureRect(), (PictureRect{0, 0, 983, 553}));
  // The correction's own size event is left alone.
  HandleWindowSizeEvent(game.window(), SizeEvent(EventKind::Resized));
  EXPECT_EQ(game.TakeLog(), Log{});
}

TEST(HandleWindowSizeEvent, RefitsAfterADisplayChange) {
  struct Case {
    const char* name;
    std::uint8_t directX;
    EventKind kind;
    bool refitted;
  };
  for (const Case& c :
       {Case{"accelerated: the next size event resets the size", 1, EventKind::Resized, true},
        Case{"but a minimise stays one", 1, EventKind::Minimized, false},
        Case{"software painting: once restored", 0, EventKind::Restored, true}}) {
    SCOPED_TRACE(c.name);
    GeometryWindow game(c.directX);
    SetDisplay(game.window(), 0);
    game.window().SetWindowRect({0, 0, 800, 600});
    refitOnNextSize = c.directX != 0;
    refitPending = c.directX == 0;
    HandleWindowSizeEvent(game.window(), SizeEvent(c.kind));
    EXPECT_EQ(game.window().WindowRect() == kFittedWindow, c.refitted);
    EXPECT_EQ(refitOnNextSize.load() || refitPending.load(), !c.refitted);
  }
}

TEST(ResetWindowSize, FitsTheWindowAgainAndKeepsTheScriptsDisplayLock) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 0);
  game.window().SetWindowRect({0, 0, 800, 600});
  displayManager.dispLocked = 1;
  ResetWindowSize(game.window());
  EXPECT_EQ(game.window().WindowRect(), kFittedWindow);
  EXPECT_EQ(CurrentPictureRect(), (PictureRect{0, 0, 1280, 720}));
  EXPECT_EQ(displayManager.dispLocked.load(), 1);
}

TEST(ResetWindowSize, IsRefusedInFullScreen) {
  GeometryWindow game(0);
  SetDisplay(game.window(), 1);
  game.TakeLog();
  ResetWindowSize(game.window());
  EXPECT_EQ(game.TakeLog(), Log{});
}

}  // namespace
}  // namespace ruvo
