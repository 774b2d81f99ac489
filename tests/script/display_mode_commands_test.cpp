/*
 * A script switches the game to full screen and back through SetDisplay, and the test checks the
 * switcher's state and the display mode changes recorded in the headless event log. The fixture
 * creates the window before it hands it to the switcher and to the window geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "script/engine.h"
#include "script/script_vm_fixture.h"
#include "script/system_config.h"
#include "shell/directx_setting.h"
#include "shell/window_geometry.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

class SetDisplayCommandTest : public testing::ScriptVmFixture {
 protected:
  SetDisplayCommandTest() {
    engine.config.systemConfig.screenWidth = 640;
    engine.config.systemConfig.screenHeight = 480;
    engine.presentation.useDirectX = 0;
    window->CreateMainWindow("game", 640, 480, 0x02CA0000);
    SetWindowModeParams(engine.displayModeSwitcher, *window, 640, 480, kSoftwareWindowedStyle,
                        kFullScreenWindowStyle);
    StartWindowGeometry(runtime, *window);
  }
  // This runs before the base fixture is torn down, while the engine the switcher belongs to still
  // exists.
  ~SetDisplayCommandTest() override { RestoreDisplayMode(engine.displayModeSwitcher); }
};

TEST_F(SetDisplayCommandTest, TakesAValueOperandAndShowsTheWindow) {
  // The first operand is a variable holding 2, the second a plain 0, so both operand forms are
  // read.
  DI(0) = 2;
  LoadScript("SetDisplay DI[0]\nSetDisplay 0\nNOP");
  Run(1);
  EXPECT_EQ(engine.displayModeSwitcher.modeState.load(), DisplayModeSwitcher::kModeChanged);
  EXPECT_TRUE(window->IsVisible());
  Run(1);
  EXPECT_EQ(engine.displayModeSwitcher.modeState.load(), DisplayModeSwitcher::kWindowed);
  const std::vector<std::string> events = testing::ReadHeadlessEvents(temp / "events.log");
  // The 16:9 desktop's smallest mode that holds the game.
  EXPECT_EQ(std::count(events.begin(), events.end(), "display mode 1280 720"), 1);
  // The return to windowed mode sets the desktop's 1920 by 1080 again, once.
  EXPECT_EQ(std::count(events.begin(), events.end(), "display mode 1920 1080"), 1);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ruvo
