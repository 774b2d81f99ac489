/*
 * Checks how size events update the show state, keep the picture in the game's shape and refit the
 * window after a display change, and how ResetWindowSize brings back the fitted size. The tests
 * call SetDisplay first, then alter the window or the flags in rt and call the function under test
 * directly. TakeLog empties the log as it reads it, so a comparison covers only what happened
 * since the last call.
 */
#include "shell/window_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/input_state.h"
#include "shell/set_display.h"
#include "support/geometry_window.h"

namespace ruvo {
namespace {

using platform::EventKind;
using testing::GeometryWindow;
using Log = std::vector<std::string>;

// The fitted 1280x720 window in the 1920x1040 work area.
constexpr platform::Rect kFittedWindow{312, 140, 1608, 899};

// Carries no size, so the handler has to measure the window itself.
platform::WindowEvent SizeEvent(EventKind kind) { return {.kind = kind}; }

TEST(HandleWindowSizeEvent, FollowsTheShowState) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 0);
  HandleWindowSizeEvent(rt, game.window(), SizeEvent(EventKind::Maximized));
  EXPECT_EQ(rt.geometry.windowShowState.load(), kShowMaximized);
  // A key and the skip flag are set so that the minimise can be seen to release them.
  rt.input.keyDown[13] = 1;
  rt.input.skipOn = 1;
  HandleWindowSizeEvent(rt, game.window(), SizeEvent(EventKind::Minimized));
  EXPECT_EQ(rt.geometry.windowShowState.load(), kShowMinimized);
  EXPECT_EQ(rt.input.keyDown[13].load(), 0);
  EXPECT_EQ(rt.input.skipOn.load(), 0);
  HandleWindowSizeEvent(rt, game.window(), SizeEvent(EventKind::Restored));
  EXPECT_EQ(rt.geometry.windowShowState.load(), kShowNormal);
  EXPECT_TRUE(rt.geometry.eraseOnNextPaint.load());
}

TEST(HandleWindowSizeEvent, KeepsThePlayersResizeInTheGamesAspect) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 0);
  game.TakeLog();
  // The player drags the right edge 296 pixels to the left.
  game.window().SetWindowRect({312, 140, 1312, 899});
  HandleWindowSizeEvent(rt, game.window(), SizeEvent(EventKind::Resized));
  // The frame takes 16 pixels, so the outer width of 1000 leaves 984. At 16:9 that gives 553.5
  // rows, cut to 553, and 553 rows give 983.1 columns, cut to 983.
  EXPECT_EQ(game.TakeLog(), (Log{"window resized 984 720", "window resized 983 553"}));
  EXPECT_EQ(CurrentPictureRect(rt.layout), (PictureRect{0, 0, 983, 553}));
  // The correction's own size event is left alone.
  HandleWindowSizeEvent(rt, game.window(), SizeEvent(EventKind::Resized));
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
    Runtime rt;
    GeometryWindow game(rt, c.directX);
    SetDisplay(rt, game.window(), 0);
    game.window().SetWindowRect({0, 0, 800, 600});
    // Which flag asks for the refit depends on the painting: refitOnNextSize with DirectX,
    // refitPending without.
    rt.geometry.refitOnNextSize = c.directX != 0;
    rt.geometry.refitPending = c.directX == 0;
    HandleWindowSizeEvent(rt, game.window(), SizeEvent(c.kind));
    EXPECT_EQ(game.window().WindowRect() == kFittedWindow, c.refitted);
    // The flag is cleared only by a refit, so after a minimise it still waits for a later event.
    EXPECT_EQ(rt.geometry.refitOnNextSize.load() || rt.geometry.refitPending.load(), !c.refitted);
  }
}

TEST(ResetWindowSize, FitsTheWindowAgainAndKeepsTheScriptsDisplayLock) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 0);
  game.window().SetWindowRect({0, 0, 800, 600});
  // Stands for a lock the script holds, which the reset must neither obey nor release.
  rt.displayManager.dispLocked = 1;
  ResetWindowSize(rt, game.window());
  EXPECT_EQ(game.window().WindowRect(), kFittedWindow);
  EXPECT_EQ(CurrentPictureRect(rt.layout), (PictureRect{0, 0, 1280, 720}));
  EXPECT_EQ(rt.displayManager.dispLocked.load(), 1);
}

TEST(ResetWindowSize, IsRefusedInFullScreen) {
  Runtime rt;
  GeometryWindow game(rt, 0);
  SetDisplay(rt, game.window(), 1);
  game.TakeLog();
  ResetWindowSize(rt, game.window());
  // An empty log shows that the window was not touched at all.
  EXPECT_EQ(game.TakeLog(), Log{});
}

}  // namespace
}  // namespace ruvo
