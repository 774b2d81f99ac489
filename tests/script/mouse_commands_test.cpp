// The mouse commands on assembled scripts: what they read of the input state, what they ask of the
// window (the headless log shows the requests, the pointer and the cursor), and auto mode clicking
// for the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "graphics/display_manager.h"
#include "platform/virtual_keys.h"
#include "script/auto_mode.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/script_vm_fixture.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;
using platform::Point;

class MouseCommandsTest : public testing::ScriptVmFixture {
 protected:
  // Runs `source` (then an endless loop) for `count` instructions.
  void RunScript(const std::string& source, int count) {
    LoadScript(source + "\nstop: GOTO stop");
    Run(count);
  }
  // The window events of the given kind so far, without their times.
  std::vector<std::string> Logged(std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& event : testing::ReadHeadlessEvents(temp / "events.log")) {
      if (event.starts_with(prefix)) found.push_back(event);
    }
    return found;
  }
  InputState& Input() { return engine.input; }
  // Runs process 0 until DI[0] is set or two seconds have passed; returns the time it took.
  std::chrono::milliseconds RunUntilSet() {
    const auto start = std::chrono::steady_clock::now();
    while (DI(0) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      Run(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }
};

struct KeyCase {
  int key;
  std::uint8_t state;
  std::int32_t expected;
};

// The key's phase as the script reads it; a code the tables do not hold reads as up; a phase the
// interpreter never makes leaves the variable as it was.
TEST_F(MouseCommandsTest, GetKeyReadsTheKeysPhase) {
  vm.inputEnabled = 0;  // the phases stay as set
  for (const KeyCase c : {KeyCase{13, 0, 0}, KeyCase{13, 1, 1}, KeyCase{13, 2, 1},
                          KeyCase{13, 3, 2}, KeyCase{13, 4, 3}, KeyCase{13, 5, 9},
                          KeyCase{13 + 256, 3, 2}, KeyCase{146, 4, 0}, KeyCase{255, 4, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.key << " " << int{c.state});
    Input().keyState[13] = c.state;
    DI(0) = 9;
    RunScript("GetKey " + std::to_string(c.key) + ", DI[0]", 1);
    EXPECT_EQ(DI(0), c.expected);
  }
}

// Each request is sent only when the cursor's state changes.
TEST_F(MouseCommandsTest, TheCursorIsShownAndHiddenOncePerChange) {
  RunScript("MouseOnOff 0\nMouseOnOff 0\nMouseOnOff 1\nMouseOnOff 1", 4);
  EXPECT_EQ(Logged("request "),
            (std::vector<std::string>{"request REQ_HIDE_CURSOR", "request REQ_SHOW_CURSOR"}));
  RunScript("MouseHide 0\nMouseHide 0\nMouseHide 5", 3);
  EXPECT_EQ(Logged("request "),
            (std::vector<std::string>{"request REQ_HIDE_CURSOR", "request REQ_SHOW_CURSOR",
                                      "request REQ_CAPTURE_MOUSE", "request REQ_HIDE_CURSOR",
                                      "request REQ_RELEASE_MOUSE", "request REQ_SHOW_CURSOR"}));
  EXPECT_TRUE(Input().cursorShown);
  EXPECT_FALSE(Input().mouseCaptured);
}

// GetMouseInputDT waits for a mouse button; both read the buttons down as 1 + 2 + 4.
TEST_F(MouseCommandsTest, GetMouseInputDTWaitsForAButton) {
  LoadScript("GetMouseInputDT DI[0], DI[1], DI[2]\nDI[3] = 1\nGetMouseDT DI[4], DI[1], DI[2]");
  Input().mouseX = 30;
  Input().mouseY = 40;
  Run(3);
  EXPECT_EQ(DI(3), 0);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  Input().keyDown[vk::kLeftButton] = kKeyPressed;
  Run(1);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 30);
  EXPECT_EQ(DI(2), 40);
  EXPECT_FALSE(engine.sched.mainProcWaiting);
  Input().keyDown[vk::kRightButton] = kKeyPressed;
  Input().keyDown[vk::kMiddleButton] = kKeyReleased;
  Run(2);
  EXPECT_EQ(DI(4), 3);
}

TEST_F(MouseCommandsTest, GetMousePushDTGivesTheLastPress) {
  const char* read = "GetMousePushDT DI[0], DI[1], DI[2], DI[3], DI[4]";
  Input().mousePushButton = vk::kRightButton;
  Input().mouseDownPos = Point{5, 6};
  Input().mouseUpPos = Point{7, 8};
  Input().keyDown[vk::kRightButton] = kKeyPressed;
  RunScript(read, 1);
  EXPECT_EQ((std::vector<std::int32_t>{DI(0), DI(1), DI(2), DI(3), DI(4)}),
            (std::vector<std::int32_t>{2, 5, 6, -1, -1}))
      << "still held";
  Input().keyDown[vk::kRightButton] = kKeyUp;
  RunScript(read, 1);
  EXPECT_EQ((std::vector<std::int32_t>{DI(0), DI(3), DI(4)}), (std::vector<std::int32_t>{2, 7, 8}));
  RunScript(std::string("ClearMousePushDT\n") + read, 2);
  EXPECT_EQ((std::vector<std::int32_t>{DI(0), DI(1), DI(2), DI(3), DI(4)}),
            (std::vector<std::int32_t>{0, kNoPosition, kNoPosition, kNoPosition, kNoPosition}));
}

struct BarrageCase {
  const char* name;
  std::int32_t button;
  std::int32_t interval;
  std::uint32_t sinceLastPress;
  std::int32_t scale;
  std::int32_t expected;
};

// Presses per second times 100 / scale, from the interval between the last two presses.
TEST_F(MouseCommandsTest, MouseCheckBarrageGivesTheClickRate) {
  for (const BarrageCase c :
       {BarrageCase{"TwoPresses250MsApart", 1, 250, 10, 100, 4},
        BarrageCase{"HalfTheScale", 1, 250, 10, 50, 8},
        BarrageCase{"TooLongSinceThePress", 1, 250, 1000, 100, 0},
        BarrageCase{"OnePressOnly", 1, 0, 10, 100, 0}, BarrageCase{"ScaleZero", 1, 250, 10, 0, 0},
        BarrageCase{"Middle", 3, 100, 10, 100, 10},
        BarrageCase{"NoSuchButton", 4, 250, 10, 100, 77}}) {
    SCOPED_TRACE(c.name);
    Input().pressIntervalL = Input().pressIntervalM = c.interval;
    SetClockValue(engine.leftClickClock, c.sinceLastPress);
    SetClockValue(engine.middleClickClock, c.sinceLastPress);
    DI(0) = 77;
    RunScript("MouseCheckBarrage " + std::to_string(c.button) + ", 1000, " +
                  std::to_string(c.scale) + ", DI[0]",
              1);
    EXPECT_EQ(DI(0), c.expected);
  }
  RunScript("MouseCheckBarrageReset\nMouseCheckBarrage 1, 1000, 100, DI[0]", 2);
  EXPECT_EQ(Input().pressIntervalL, 0);
  EXPECT_EQ(ReadClock(engine.rightClickClock), 86'400'000u);
  EXPECT_EQ(DI(0), 0);
}

// Which quarters around the point the recent path visited; points on the lines count for none.
TEST_F(MouseCommandsTest, MouseCheckMovePointFindsTheQuartersOfThePath) {
  ResetMouseTrail(Input());
  Input().mouseTrail[0] = Point{15, 25};  // right, below
  Input().mouseTrail[7] = Point{5, 5};    // left, above
  Input().mouseTrail[9] = Point{10, 30};  // on the vertical line
  RunScript("MouseCheckMovePoint 0, 10, 20, DI[0], DI[1], DI[2], DI[3]", 1);
  EXPECT_EQ((std::vector<std::int32_t>{DI(0), DI(1), DI(2), DI(3)}),
            (std::vector<std::int32_t>{1, 0, 0, 1}));
  DI(0) = DI(3) = 0;
  RunScript(
      "MouseCheckMovePoint 1, 10, 20, DI[0], DI[1], DI[2], DI[3]\n"
      "MouseCheckMovePoint 0, 10, 20, DI[4], DI[5], DI[6], DI[7]",
      2);
  EXPECT_EQ(DI(0), 1) << "the path is read before the reset";
  EXPECT_EQ((std::vector<std::int32_t>{DI(4), DI(5), DI(6), DI(7)}),
            (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(Input().mouseTrailPos, 0);
}

// The pointer moves to the game point's place in the window (a picture drawn twice the game size,
// 10 and 20 pixels in).
TEST_F(MouseCommandsTest, MousePosPlacesThePointerThroughThePicture) {
  engine.config.systemConfig.screenWidth = 64;
  engine.config.systemConfig.screenHeight = 48;
  {
    const std::lock_guard hold(engine.layout.mutex);
    engine.layout.pictureRect = {10, 20, 128, 96};
  }
  RunScript("MousePos 8, 4", 1);
  EXPECT_EQ(Input().mouseX, 8);
  EXPECT_EQ(Input().mouseY, 4);
  EXPECT_EQ(Logged("pointer "), std::vector<std::string>{"pointer 26 28"});
}

TEST_F(MouseCommandsTest, SetMouseCursorLoadsFromTheGameFolder) {
  engine.gameFolder = temp.path();
  RunScript("SetMouseCursor \"hand.cur\"\nSetMouseCursor \"\"", 1);
  EXPECT_EQ(vm.cursorFile, "hand.cur");
  Run(1);
  EXPECT_EQ(vm.cursorFile, "");
  EXPECT_EQ(Logged("cursor "),
            (std::vector<std::string>{"cursor hand.cur unreadable", "cursor arrow"}));
}

// Every key comes up and a pending key interrupt goes; a close request the player made stays.
TEST_F(MouseCommandsTest, ClearKeyPushDTKeepsACloseRequest) {
  vm.inputEnabled = 0;  // the instruction's tail leaves the mailbox alone
  for (const auto& [pending, kept] :
       {std::pair<std::uint8_t, std::uint8_t>{13, 0}, {SYSREQ_EXIT_SCRIPT, SYSREQ_EXIT_SCRIPT}}) {
    Input().keyDown[vk::kEnter] = kKeyPressed;
    Input().keyState[vk::kEnter] = key_phase::kHeld;
    Input().decideInput = kDecideArrived;
    Input().pendingInterrupt = pending;
    RunScript("ClearKeyPushDT", 1);
    EXPECT_EQ(Input().keyDown[vk::kEnter], kKeyUp);
    EXPECT_EQ(Input().keyState[vk::kEnter], key_phase::kUp);
    EXPECT_EQ(Input().decideInput, kDecideNone);
    EXPECT_EQ(Input().pendingInterrupt, kept);
    EXPECT_FALSE(engine.inputLock.HeldByThisThread());
  }
}

TEST_F(MouseCommandsTest, TheSmallSettersSetTheirValues) {
  RunScript("SetDispFPS 30\nSetTextAllShow\nAutoModeVoiceWait 257", 3);
  EXPECT_EQ(engine.displayManager.dispIntervalMs, 33u);
  EXPECT_EQ(vm.msgWnd.showRestRequest, 1);
  EXPECT_EQ(vm.autoVoiceWait, 1) << "the low byte";
  RunScript("SetDispFPS 0", 1);
  EXPECT_EQ(engine.displayManager.dispIntervalMs, 0u);
}

// Auto mode clicks at a StopInput once the delay has passed, never before it; stopped, its
// thread ends.
TEST_F(MouseCommandsTest, AutoModeClicksAfterItsDelay) {
  LoadScript("StartAutoMode 150, 0\nStopInput\nDI[0] = 1\nStopAutoMode\nstop: GOTO stop");
  const auto took = RunUntilSet();
  EXPECT_EQ(DI(0), 1);
  EXPECT_GE(took.count(), 150);
  Run(1);
  EXPECT_EQ(vm.autoModeOn, 0);
  vm.autoMode.thread.join();
  EXPECT_FALSE(vm.autoMode.running);
  EXPECT_EQ(vm.autoState, kAutoIdle);
}

// A restart waits for the running thread to end and starts a new one.
TEST_F(MouseCommandsTest, AutoModeRestartsAfterTheRunningThreadEnded) {
  LoadScript(
      "StartAutoMode 5000, 0\nStartAutoMode 5000, 0\nDI[0] = 1\nStopAutoMode\n"
      "stop: GOTO stop");
  RunUntilSet();
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(vm.autoModeOn, 1);
  EXPECT_TRUE(vm.autoMode.running);
  Run(1);
  EndAutoModeThread(vm);
  EXPECT_EQ(vm.autoModeOn, 0);
  EXPECT_FALSE(vm.autoMode.running);
}

}  // namespace
}  // namespace ruvo
