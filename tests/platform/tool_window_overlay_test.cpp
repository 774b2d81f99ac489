// The tool windows worked with synthetic SDL events: their content follows the owner, presses on
// them are theirs and reach their buttons, presses beside them go to the window.
#include "platform/sdl/tool_window_overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/sdl_overlay.h"

namespace ruvo::platform {
namespace {

constexpr Point kClientSize{320, 240};
using testing::ButtonEvent;

class ToolWindowOverlayTest : public ::testing::Test {
 protected:
  void Open() {
    overlay_.Open(
        7,
        [this] {
          ++asked_;
          ToolWindowContent content;
          content.title = "Tool";
          content.buttons = {"Go"};
          content.checks = {{"Step", checked_}};
          content.width = 200;
          content.height = 100;
          return content;
        },
        [this](const ToolWindowAction& action) { actions_.push_back(action); }, kClientSize);
  }
  // A press and its release at `pos`; whether the overlay took them.
  bool Click(Point pos) {
    const bool down = overlay_.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, pos), kClientSize).taken;
    const bool up = overlay_.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONUP, pos), kClientSize).taken;
    EXPECT_EQ(down, up);
    return down;
  }

  ToolWindowOverlay overlay_;
  std::vector<ToolWindowAction> actions_;
  int asked_ = 0;
  bool checked_ = false;
};

TEST_F(ToolWindowOverlayTest, APressOnAnElementReachesTheOwnerAndPressesBesideGoToTheWindow) {
  Open();
  ASSERT_TRUE(overlay_.IsShown());
  EXPECT_FALSE(Click({10, 10})) << "beside the window, centred at 160, 120";
  EXPECT_TRUE(actions_.empty());
  // The first element sits below the title bar at the window's left.
  bool pressed = false;
  for (int y = 90; y < 120 && !pressed; y += 2) {
    EXPECT_TRUE(Click({75, y}));
    pressed = !actions_.empty();
  }
  ASSERT_TRUE(pressed);
  EXPECT_EQ(actions_.front().kind, ToolWindowAction::Kind::Check);
  EXPECT_TRUE(actions_.front().on);
}

TEST_F(ToolWindowOverlayTest, RefreshReportsOnlyChangedContent) {
  Open();
  const int asked = asked_;
  EXPECT_FALSE(overlay_.Refresh(kClientSize));
  EXPECT_GT(asked_, asked) << "the owner is asked at every frame";
  checked_ = true;
  EXPECT_TRUE(overlay_.Refresh(kClientSize));
  overlay_.Close(7, kClientSize);
  EXPECT_FALSE(overlay_.IsShown());
  EXPECT_FALSE(overlay_.Refresh(kClientSize));
  EXPECT_FALSE(Click({160, 120}));
}

}  // namespace
}  // namespace ruvo::platform
