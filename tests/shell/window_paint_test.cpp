// Painting the main window: a paint the compositor's frame asks for is swallowed, any other paint
// (the window was uncovered) puts the frame back.
#include "shell/window_paint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "graphics/presenter.h"
#include "platform/headless/headless_presenters.h"
#include "shell/directx_setting.h"
#include "support/shell_test_window.h"

namespace ruvo {
namespace {

using testing::kGameHeight;
using testing::kGameWidth;

TEST(WindowPaint, AWindowUncoveredAfterAComposedFrameIsPaintedAgain) {
  testing::TestRuntime rt;
  testing::ShellTestWindow shell(rt);
  int presented = 0;
  int afterFrame = 0;
  platform::WindowSystem& window = shell.window();
  window.PostToUi([&] {
    rt.presentation.useDirectX = 1;
    auto device =
        platform::CreateHeadlessGpuPresenter({[] {
                                                return platform::Point{kGameWidth, kGameHeight};
                                              },
                                              [&](const platform::XrgbPicture&) { ++presented; }});
    ASSERT_TRUE(StartPresenter(rt.presenter, window, std::move(device), kGameWidth, kGameHeight,
                               kAcceleratedWindowedStyle, kTextureGameSize));
    InitDisplayScene(rt.displayManager, &window, kGameWidth, kGameHeight, {4, 8, 2, 3, 6});
    // A frame that changes the whole picture, composed once the frame interval has passed.
    InvalidateScreenRect(rt.displayManager, {0, 0, kGameWidth, kGameHeight});
    std::uint8_t noTransition = 0;
    CommitDisplay(rt.displayManager, noTransition);
    for (int i = 0; i < 100 && !ComposeFrame(rt.displayManager); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    afterFrame = presented;
    // The scene stands still; the window is uncovered.
    shell.Feed({.kind = platform::EventKind::Paint});
    // The loop ends once what was queued until now (the frame's own paint) has been handled.
    window.PostToUi([&] { window.PostQuit(0); });
  });
  shell.RunUntilQuit();
  EXPECT_EQ(afterFrame, 1);
  EXPECT_EQ(presented, 2) << "the uncovered window is painted once, the frame's own paint not";
  EXPECT_EQ(rt.displayManager.paintedByCompositor.load(), 0);
  ClosePresenter(rt.presenter);
}

}  // namespace
}  // namespace ruvo
