// The button thread's test, run by the tests at the times they choose: layer buttons on pictures
// with transparent parts, rectangles, the keyboard chain and its repeat, and when the test is off.
#include "script/button_hit_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/counted_lock.h"
#include "platform/virtual_keys.h"
#include "script/button_state.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/picture_command_fixture.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;
constexpr std::uint32_t kButtons = 10;

// 20 x 20 pixels, opaque left of x = 10 and transparent right of it.
testing::Picture HalfOpaque() {
  testing::Picture p = testing::Solid(20, 20, testing::kBlue);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) p.mask.push_back(x < 10 ? 255 : 0);
  }
  return p;
}

std::string LayerButton(int n, int layer) {
  return "SetButtonOBJ " + std::to_string(n) + ", 1, " + std::to_string(layer) +
         ", 1, -1, \"\", -1, \"\", -1, \"\", 0\n";
}

std::string RectButton(int n, int left, int top, int right, int bottom) {
  return "SetButtonRect " + std::to_string(n) + ", 1, " + std::to_string(left) + ", " +
         std::to_string(top) + ", " + std::to_string(right) + ", " + std::to_string(bottom) +
         ", 1, -1, \"\", -1, \"\", -1, \"\", 0\n";
}

class ButtonHitTest : public testing::PictureCommandFixture {
 protected:
  ButtonHitTest() {
    engine.config.systemConfig.buttonCount = kButtons;
    AllocateButtons(engine.buttons, kButtons);
    WriteCg00("half.cg", HalfOpaque());
    WriteCg00("opaque.cg", testing::Solid(20, 20, testing::kRed));
  }

  ButtonState& Buttons() { return engine.buttons; }

  // The thread's test with the pointer at (x, y); returns the hovered button.
  std::int32_t TestAt(std::int32_t x, std::int32_t y, std::uint32_t nowMs = 1000) {
    engine.input.mouseX = x;
    engine.input.mouseY = y;
    cycle.Run(nowMs);
    return Buttons().hoveredButton;
  }
  // The interpreter takes the hover, as its next pass would.
  std::int32_t StepAt(std::uint32_t nowMs) {
    cycle.Run(nowMs);
    Buttons().prevHoveredButton = Buttons().hoveredButton.load();
    return Buttons().hoveredButton;
  }
  void Key(int key, bool down) { engine.input.keyDown[key] = down ? kKeyPressed : kKeyUp; }

  ButtonHitTestCycle cycle{engine};
};

// Two overlapping layer buttons: the one on the higher object wins where its picture is opaque,
// the lower one shows through where it is transparent, in either order of the table.
TEST_F(ButtonHitTest, TheTopmostOpaqueLayerWins) {
  for (const bool upperFirst : {true, false}) {
    SCOPED_TRACE(upperFirst);
    RunScript("LoadOBJ 2, \"opaque.cg\"\nLoadOBJ 5, \"half.cg\"\n" +
              LayerButton(upperFirst ? 0 : 1, 5) + LayerButton(upperFirst ? 1 : 0, 2));
    const std::int32_t upper = upperFirst ? 0 : 1;
    const std::int32_t lower = upperFirst ? 1 : 0;
    EXPECT_EQ(TestAt(5, 5), upper);
    EXPECT_TRUE(Buttons().mouseOverButton);
    EXPECT_EQ(TestAt(15, 5), lower);
    EXPECT_EQ(TestAt(25, 5), kNoButton);
    EXPECT_FALSE(Buttons().mouseOverButton);
    EXPECT_EQ(TestAt(5, 5), upper);
  }
}

// A later rectangle overrides what came before it; a later layer button overrides a rectangle.
TEST_F(ButtonHitTest, RectanglesAndLayersWinInTableOrder) {
  RunScript("LoadOBJ 2, \"opaque.cg\"\n" + LayerButton(0, 2) + RectButton(1, 0, 0, 40, 40) +
            LayerButton(2, 2) + RectButton(3, 30, 30, 40, 40));
  EXPECT_EQ(TestAt(5, 5), 2);
  EXPECT_EQ(TestAt(35, 35), 3);
  EXPECT_EQ(TestAt(25, 5), 1) << "only the first rectangle lies there";
  EXPECT_EQ(TestAt(40, 5), kNoButton) << "right edge outside";
  EXPECT_EQ(TestAt(0, 0), 2) << "left and top edges inside";
}

// Each screen pixel maps to the picture by the integer quotient of the sizes: drawn four times its
// size, every pixel tests the first column; drawn at half its size, every other column.
TEST_F(ButtonHitTest, AScaledObjectTestsThePictureByWholeSteps) {
  RunScript("LoadOBJ 5, \"half.cg\"\nShowOBJ 5, 1\nDisp\n" + LayerButton(0, 5));
  {
    const CountedLockHold hold(engine.drawLock);
    Obj(5).front.destRect = {0, 0, 80, 20};
  }
  EXPECT_EQ(TestAt(60, 5), 0) << "the first column is opaque";
  {
    const CountedLockHold hold(engine.drawLock);
    Obj(5).front.destRect = {0, 0, 10, 20};
  }
  EXPECT_EQ(TestAt(4, 5), 0) << "column 8";
  EXPECT_EQ(TestAt(5, 5), kNoButton) << "column 10";
}

TEST_F(ButtonHitTest, ABackStateIsTestedWhileTheFrontHasNoPicture) {
  RunScript("LoadOBJ 5, \"half.cg\"\nShowOBJ 5, 1\nDisp\n" + LayerButton(0, 5));
  {
    const CountedLockHold hold(engine.drawLock);
    MoveObjState(Obj(5).back, Obj(5).front);
  }
  EXPECT_EQ(TestAt(5, 5), 0);
}

// Buttons 3, 5, 7 in the chain and 5 hovered: the down arrow moves to 7; held, the cursor moves on
// after 300 ms (wrapping to 3) and from then on every 30 ms.
TEST_F(ButtonHitTest, AHeldArrowKeyStepsAlongTheChain) {
  RunScript(RectButton(3, 0, 0, 1, 1) + RectButton(5, 2, 0, 3, 1) + RectButton(7, 4, 0, 5, 1) +
            "SetButtonChain 3, 5, 7");
  TestAt(50, 40);
  Buttons().hoveredButton = Buttons().prevHoveredButton = 5;
  Key(vk::kDown, true);
  EXPECT_EQ(StepAt(1000), 7);
  EXPECT_EQ(StepAt(1100), 7) << "the repeat waits";
  EXPECT_EQ(StepAt(1299), 7);
  EXPECT_EQ(StepAt(1300), 3);
  EXPECT_EQ(StepAt(1320), 3);
  EXPECT_EQ(StepAt(1331), 5);
  EXPECT_EQ(StepAt(1362), 7);
  Key(vk::kDown, false);
  EXPECT_EQ(StepAt(1400), 7);
  Key(vk::kUp, true);
  EXPECT_EQ(StepAt(1500), 5) << "a new press steps at once";
}

TEST_F(ButtonHitTest, BothArrowsMakeOnlyTheUpStep) {
  RunScript(RectButton(3, 0, 0, 1, 1) + RectButton(5, 2, 0, 3, 1) + RectButton(7, 4, 0, 5, 1) +
            "SetButtonChain 3, 5, 7");
  TestAt(50, 40);
  Buttons().prevHoveredButton = 5;
  Key(vk::kUp, true);
  Key(vk::kDown, true);
  EXPECT_EQ(StepAt(1000), 3);
}

// Entries that name no button are passed over; the voice-repeat button is never rested on while no
// voice can be repeated; a free record in the chain hovers nothing.
TEST_F(ButtonHitTest, TheChainPassesOverWhatItCannotHover) {
  struct Case {
    const char* chain;
    std::int32_t voiceButton;
    std::int32_t expected;
  };
  std::uint32_t now = 1000;
  for (const Case c :
       {Case{"3, 99, -1, 7", -1, 7}, Case{"3, 4, 7", 4, 3}, Case{"3, 6, 7", -1, -1}}) {
    SCOPED_TRACE(c.chain);
    now += 1000;
    RunScript(RectButton(3, 0, 0, 1, 1) + RectButton(4, 2, 0, 3, 1) + RectButton(7, 4, 0, 5, 1) +
              "SetButtonChain " + c.chain);
    Buttons().koeRepeatButtonNo = c.voiceButton;
    TestAt(50, 40);
    Buttons().hoveredButton = Buttons().prevHoveredButton = 3;
    Key(vk::kDown, true);
    EXPECT_EQ(StepAt(now), c.expected);
    Key(vk::kDown, false);
    StepAt(now + 500);
  }
}

struct OffCase {
  const char* name;
  void (*set)(Engine&);
  bool hoverCleared;  // else nothing changes at all
};

class HitTestOff : public ButtonHitTest, public ::testing::WithParamInterface<OffCase> {};

// While a menu, a keyboard choice, a program effect or the player's hidden window holds, nothing is
// hovered; during a full-screen effect, a load, or while the buttons are stopped, nothing changes.
TEST_P(HitTestOff, WhileItHolds) {
  RunScript("LoadOBJ 2, \"opaque.cg\"\n" + LayerButton(0, 2));
  ASSERT_EQ(TestAt(5, 5), 0);
  GetParam().set(engine);
  EXPECT_EQ(TestAt(6, 5), GetParam().hoverCleared ? kNoButton : 0);
  if (GetParam().hoverCleared) {
    EXPECT_EQ(Buttons().lastHitTestX, kNoHitTestPosition);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitTestOff,
    ::testing::Values(
        OffCase{"Menu", [](Engine& e) { e.input.systemMenuOpen = true; }, true},
        OffCase{"ChoiceKeys", [](Engine& e) { e.choices.choiceKeyHighlight = 1; }, true},
        OffCase{"ProgramEffect", [](Engine& e) { e.displayManager.frame.progEffectOnCount = 1; },
                true},
        OffCase{"HiddenByThePlayer",
                [](Engine& e) { e.msgWnd.msgWndState = kMsgWndHiddenByPlayer; }, true},
        OffCase{"NoButtonSet", [](Engine& e) { e.buttons.buttonActiveCount = 0; }, true},
        OffCase{"ScreenEffect", [](Engine& e) { e.displayManager.frame.screenEffectRunning = 1; },
                false},
        OffCase{"Load", [](Engine& e) { e.input.loadInterruptLock[1] = 1; }, false},
        OffCase{"Stopped", [](Engine& e) { e.buttons.buttonsStopped = true; }, false}),
    testing::CaseName());

// The interpreter wakes the thread only when what it tests has changed since its last test.
TEST_F(ButtonHitTest, TheThreadIsWokenOnlyByAChange) {
  RunScript("LoadOBJ 2, \"opaque.cg\"\n" + LayerButton(0, 2));
  TestAt(5, 5);
  const std::uint64_t before = ButtonWakeCount(Buttons());
  WakeButtonThreadOnChange(engine);
  EXPECT_EQ(ButtonWakeCount(Buttons()), before);
  for (const auto& change : std::vector<void (*)(Engine&)>{
           [](Engine& e) { e.input.mouseX = 7; },
           [](Engine& e) { e.input.keyDown[vk::kUp] = kKeyPressed; },
           [](Engine& e) { e.displayManager.frame.screenEffectRunning = 1; },
           [](Engine& e) { e.buttons.lastHitTestX = kNoHitTestPosition; }}) {
    const std::uint64_t count = ButtonWakeCount(Buttons());
    change(engine);
    WakeButtonThreadOnChange(engine);
    EXPECT_EQ(ButtonWakeCount(Buttons()), count + 1);
  }
}

}  // namespace
}  // namespace ruvo
