// The button commands and the button scripts, run through the scheduler's passes. The button thread
// is played by the tests: they set the hovered button as its test would.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "graphics/display_manager.h"
#include "script/button_state.h"
#include "script/buttons.h"
#include "script/engine.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kButtons = 8;
constexpr const char* kOutOfRange = "指定ボタン番号が範囲外です";

// Process 0 stands here until the test sets DI[7].
constexpr const char* kHold = "while{ DI[7] == 0\nDI[6] = 0\n}\n";

struct ButtonScripts {
  int clickIsCall = 1;
  int seen = 1;             // where the labels are
  const char* has = "cel";  // which of the click, enter and leave scripts the button has
};

// Rectangle button n with hover process `hover` and the scripts at the labels clickN, enterN and
// leaveN (those it has; the others are none); its value is 10 n.
std::string RectButton(int n, int hover, ButtonScripts scripts = {}) {
  const std::string s = std::to_string(n);
  const std::string_view has = scripts.has;
  const auto script = [&](char kind, const char* label) {
    const bool present = has.find(kind) != std::string_view::npos;
    return std::to_string(present ? scripts.seen : -1) + ", \"" + label + s + "\", ";
  };
  return "SetButtonRect " + s + ", " + std::to_string(hover) + ", " + std::to_string(10 * n) +
         ", 0, " + std::to_string(10 * n + 10) + ", 10, " + std::to_string(scripts.clickIsCall) +
         ", " + script('c', "click") + script('e', "enter") + script('l', "leave") +
         std::to_string(10 * n) + "\n";
}

class ButtonTest : public testing::SchedulingFixture {
 protected:
  ButtonTest() {
    engine.config.systemConfig.buttonCount = kButtons;
    AllocateButtons(engine.buttons, kButtons);
    InitDisplayScene(engine.displayManager, nullptr, 64, 48, {4, 4, 1, 2, 2});
  }

  ButtonState& Buttons() { return engine.buttons; }
  // What the button thread would find.
  void Hover(std::int32_t button) { Buttons().hoveredButton = button; }
  void Decide(bool byKey) {
    engine.input.decideInput = kDecideArrived;
    (byKey ? engine.input.decideByKey : engine.input.decideByMouse) = 1;
  }
  // Lets process 0 go on from kHold to the next kHold or its end.
  void Release() {
    DI(7) = 1;
    Pass(10);
  }
  int RecordsInUse() {
    int n = 0;
    for (const ButtonRecord& r : Buttons().live.table) n += r.state != kButtonFree;
    return n;
  }
};

struct RefusedCase {
  const char* name;
  const char* command;
  const char* box;
};

class RefusedButtonNumbers : public ButtonTest,
                             public ::testing::WithParamInterface<RefusedCase> {};

// The command reports, changes no record, leaves the input lock, and the script goes on after all
// its operands.
TEST_P(RefusedButtonNumbers, AreReportedAndSetNothing) {
  LoadScript(std::string(GetParam().command) + "\nDI[0] = 1\nstop: GOTO stop");
  Pass(3);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{GetParam().box});
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(RecordsInUse(), 0);
  EXPECT_EQ(Buttons().buttonActiveCount, 0);
  EXPECT_EQ(Buttons().hoveredButton, kNoButton);
  EXPECT_FALSE(engine.inputLock.HeldByThisThread());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedButtonNumbers,
    ::testing::Values(
        RefusedCase{"RectPastTheTable",
                    "SetButtonRect 8, 1, 0, 0, 1, 1, 1, 1, \"a\", 1, \"b\", 1, \"c\", 0",
                    kOutOfRange},
        RefusedCase{"RectNegative",
                    "SetButtonRect -1, 1, 0, 0, 1, 1, 1, 1, \"a\", 1, \"b\", 1, \"c\", 0",
                    kOutOfRange},
        RefusedCase{"LayerButtonPastTheTable",
                    "SetButtonOBJ 8, 1, 0, 1, 1, \"a\", 1, \"b\", 1, \"c\", 0", kOutOfRange},
        RefusedCase{"LayerPastTheObjects",
                    "SetButtonOBJ 0, 1, 4, 1, 1, \"a\", 1, \"b\", 1, \"c\", 0",
                    "指定レイヤー番号「4」が範囲外です"},
        RefusedCase{"OrgDataPastTheTable", "SetButtonOrgData 8, 5", kOutOfRange},
        RefusedCase{"SelectPastTheTable", "SelectButton 8", kOutOfRange},
        RefusedCase{"ReleasePastTheTable", "ReleaseButton 8", kOutOfRange},
        RefusedCase{"ReleaseNoResetNegative", "ReleaseButtonNoReset -1", kOutOfRange},
        RefusedCase{"PopOfAnEmptyStack", "ButtonPop",
                    "ボタンスタックにデータが無いのに「ButtonPop」が実行されました"},
        RefusedCase{"ChainLongerThanTheTable", "SetButtonChain 0, 1, 2, 3, 4, 5, 6, 7, 1",
                    "ボタンチェーンの登録数がボタンの数より多いです"}),
    testing::CaseName());

TEST_F(ButtonTest, AChainAsLongAsTheTableIsTakenWhole) {
  LoadScript("SetButtonChain 7, 6, 5, 4, 3, 2, 1, 0\nSetButtonChain 3, 1\nstop: GOTO stop");
  Pass(1);
  EXPECT_EQ(Buttons().buttonChainCount, 8);
  EXPECT_EQ(Buttons().live.chain, (std::vector<std::int32_t>{7, 6, 5, 4, 3, 2, 1, 0}));
  Pass(1);
  EXPECT_EQ(Buttons().live.chain, (std::vector<std::int32_t>{3, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

TEST_F(ButtonTest, SettingAButtonAgainCountsItOnce) {
  LoadScript(RectButton(2, 1, {.has = ""}) + RectButton(2, 1, {.has = ""}) +
             "ReleaseButton 2\nstop: GOTO stop");
  Pass(2);
  EXPECT_EQ(Buttons().buttonActiveCount, 1);
  EXPECT_EQ(Buttons().live.table[2].state, kRectButton);
  EXPECT_EQ(Buttons().live.table[2].rect, (platform::Rect{20, 0, 30, 10}));
  EXPECT_EQ(Buttons().lastHitTestX, kNoHitTestPosition);
  Pass(1);
  EXPECT_EQ(Buttons().buttonActiveCount, 0);
}

// Moving from button 0 to button 1 (hover processes 1 and 2) starts 1's enter script and 0's leave
// script in the same pass; each hover process gets its button's value.
TEST_F(ButtonTest, MovingBetweenButtonsRunsTheEnterAndTheLeaveScripts) {
  LoadScript(RectButton(0, 1, {.has = "el"}) + RectButton(1, 2, {.has = "e"}) +
             "stop: GOTO stop\n"
             "enter0: DI[1] = 1\nReleaseProc\n"
             "leave0: DI[2] = 1\nReleaseProc\n"
             "enter1: GetProcOrgData DI[3]\nDisp\nReleaseProc\n");
  Pass(2);
  Hover(0);
  Pass(2);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(Buttons().prevHoveredButton, 0);
  Hover(1);
  Pass(1);
  EXPECT_EQ(DI(2), 1) << "the leave script ran";
  EXPECT_EQ(DI(3), 10) << "the enter script ran with the button's value";
  EXPECT_EQ(Buttons().prevHoveredButton, 1);
  EXPECT_EQ(vm.hoverFromChain, 0);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

// With one hover process for both, the leave script replaces the enter script just started.
TEST_F(ButtonTest, ALeaveScriptReplacesTheEnterScriptOfTheSameProcess) {
  LoadScript(RectButton(0, 3, {.has = "l"}) + RectButton(1, 3, {.has = "e"}) +
             "stop: GOTO stop\n"
             "enter1: DI[1] = 1\nReleaseProc\n"
             "leave0: DI[2] = 1\nReleaseProc\n");
  Pass(2);
  Hover(0);
  Pass(2);
  Hover(1);
  Pass(2);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(DI(2), 1);
}

TEST_F(ButtonTest, AHoverScriptForProcessZeroIsReported) {
  LoadScript(RectButton(0, 0, {.has = "e"}) + "stop: GOTO stop\nenter0: DI[1] = 1\n");
  Pass(2);
  Hover(0);
  Pass(1);
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{"ボタン表示切り替え処理：メインプロセス又は存在しないプロ"
                                     "セス番号ですサブプロセス作成に失敗しました"});
  EXPECT_EQ(DI(1), 0);
  EXPECT_FALSE(engine.inputLock.HeldByThisThread());
}

// A leave script for process 0 at ButtonPush or ButtonPop is reported once the command's change
// is whole and the input lock left: the push still stacks the set, the pop still restores it, and
// a pop of the empty stack reports its own message.
TEST_F(ButtonTest, ALeaveScriptForProcessZeroAtPushAndPopIsReportedAfterTheChange) {
  const std::string kHoverBox =
      "ボタン表示切り替え処理：メインプロセス又は存在しないプロセス番号です"
      "サブプロセス作成に失敗しました";
  LoadScript(RectButton(0, 0, {.has = "l"}) + kHold + "ButtonPush\nDI[7] = 0\n" + kHold +
             RectButton(1, 0, {.has = "l"}) + "DI[7] = 0\n" + kHold +
             "ButtonPop\nButtonPop\nstop: GOTO stop\n");
  Pass(3);
  Hover(0);
  Pass(1);
  Release();
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{kHoverBox});
  ASSERT_EQ(vm.buttonStack.size(), 1u);
  EXPECT_EQ(vm.buttonStack.back().set.table[0].state, kRectButton);
  EXPECT_EQ(RecordsInUse(), 0);
  EXPECT_FALSE(engine.inputLock.HeldByThisThread());

  Release();  // button 1 of the new set
  Hover(1);
  Pass(1);
  // The first pop leaves button 1 and brings back button 0, unhovered; the second finds the
  // stack empty.
  Release();
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{
                              kHoverBox, kHoverBox,
                              "ボタンスタックにデータが無いのに「ButtonPop」が実行されました"}));
  EXPECT_TRUE(vm.buttonStack.empty());
  EXPECT_FALSE(engine.inputLock.HeldByThisThread());
}

// A click belongs to the process that set the button: process 0 passes it by, process 2 takes it
// in the same pass, and the decide is used up.
TEST_F(ButtonTest, AClickRunsInTheProcessThatOwnsTheButton) {
  AddSeen(2, RectButton(0, 1, {.clickIsCall = 0, .seen = 2, .has = "c"}) +
                 "w: GOTO w\nclick0: DI[1] = DI[1] + 1\nz: GOTO z");
  LoadScript("SubProc 2, 2\nstop: GOTO stop");
  Pass(3);
  ASSERT_EQ(Buttons().live.table[0].ownerProc, 2);
  Hover(0);
  Pass(1);
  Decide(false);
  Pass(3);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(engine.input.decideInput, kDecideNone);
  EXPECT_EQ(engine.input.decideByMouse, 0);
  EXPECT_EQ(Frame().seenNo, 1) << "process 0 went on where it was";
}

// A called click script returns to where the process was; a jumped one does not.
TEST_F(ButtonTest, AClickScriptIsCalledOrJumpedTo) {
  for (const int call : {1, 0}) {
    SCOPED_TRACE(call);
    LoadScript(RectButton(0, 1, {.clickIsCall = call, .has = "c"}) +
               "stop: DI[2] = DI[2] + 1\nGOTO stop\n" + "click0: DI[1] = 1\nreturn\n");
    DI(1) = DI(2) = 0;
    Pass(2);
    Hover(0);
    Decide(false);
    Pass(3);
    EXPECT_EQ(DI(1), 1);
    if (call == 1) {
      EXPECT_GT(DI(2), 0) << "back in the loop";
      EXPECT_TRUE(vm.slots[0].callStack.empty());
    }
    engine.buttons.prevHoveredButton = kNoButton;
  }
}

struct KeyDecideCase {
  const char* name;
  bool chained;
  std::int32_t choicesInProgress;
  bool clicks;
};

class KeyboardDecides : public ButtonTest, public ::testing::WithParamInterface<KeyDecideCase> {};

// A keyboard decide reaches a button only when the cursor came along the chain and no choice is in
// progress.
TEST_P(KeyboardDecides, NeedTheChain) {
  LoadScript(RectButton(0, 1, {.clickIsCall = 0, .has = "c"}) +
             (GetParam().chained ? "SetButtonChain 0\n" : "") +
             "stop: GOTO stop\nclick0: DI[1] = 1\nz: GOTO z\n");
  Pass(3);
  engine.choices.selActiveCount = GetParam().choicesInProgress;
  Hover(0);
  Pass(1);
  Decide(true);
  Pass(2);
  EXPECT_EQ(DI(1), GetParam().clicks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyboardDecides,
                         ::testing::Values(KeyDecideCase{"AlongTheChain", true, 0, true},
                                           KeyDecideCase{"WithoutAChain", false, 0, false},
                                           KeyDecideCase{"DuringAChoice", true, 1, false}),
                         testing::CaseName());

struct ForgetCase {
  const char* name;
  const char* command;
  bool leaveRuns;
  bool stopped;
};

class HoverForgetting : public ButtonTest, public ::testing::WithParamInterface<ForgetCase> {};

// The forms without NoReset let the leave script of the hovered button run.
TEST_P(HoverForgetting, LeavesTheHoveredButton) {
  LoadScript(RectButton(0, 1, {.has = "l"}) + kHold + GetParam().command +
             "\nstop: GOTO stop\nleave0: DI[1] = 1\nReleaseProc\n");
  Pass(3);
  Hover(0);
  Pass(1);
  Release();
  EXPECT_EQ(Buttons().hoveredButton, kNoButton);
  EXPECT_EQ(Buttons().lastHitTestX, kNoHitTestPosition);
  EXPECT_EQ(DI(1), GetParam().leaveRuns ? 1 : 0);
  EXPECT_EQ(Buttons().buttonsStopped.load(), GetParam().stopped);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, HoverForgetting,
    ::testing::Values(ForgetCase{"ReleaseButton", "ReleaseButton 0", true, false},
                      ForgetCase{"ReleaseButtonNoReset", "ReleaseButtonNoReset 0", false, false},
                      ForgetCase{"ReleaseButtonAll", "ReleaseButtonAll", true, false},
                      ForgetCase{"ReleaseButtonAllNoReset", "ReleaseButtonAllNoReset", false,
                                 false},
                      ForgetCase{"StopButton", "StopButton 1", true, true},
                      ForgetCase{"StopButtonNoReset", "StopButtonNoReset 1", false, true}),
    testing::CaseName());

// A menu over the buttons: the push leaves the hovered button and starts with none; the pop brings
// back the buttons, the chain and the hover state as they were pushed.
TEST_F(ButtonTest, ThePushAndPopKeepTheButtonsBeneathAMenu) {
  LoadScript(RectButton(0, 1, {.has = "l"}) + RectButton(1, 1, {.has = ""}) +
             "SetButtonChain 1, 0\n" + kHold + "ButtonPush\n" + RectButton(5, 2, {.has = ""}) +
             "DI[7] = 0\n" + kHold +
             "ButtonPop\nstop: GOTO stop\nleave0: DI[1] = DI[1] + 1\nReleaseProc\n");
  Pass(4);
  Hover(0);
  Pass(1);
  Release();
  EXPECT_EQ(DI(1), 1) << "the leave script ran";
  ASSERT_EQ(vm.buttonStack.size(), 1u);
  EXPECT_EQ(Buttons().buttonActiveCount, 1);
  EXPECT_EQ(Buttons().buttonChainCount, 0);
  EXPECT_EQ(RecordsInUse(), 1);
  EXPECT_EQ(Buttons().live.table[5].state, kRectButton);

  Release();
  EXPECT_TRUE(vm.buttonStack.empty());
  EXPECT_EQ(Buttons().buttonActiveCount, 2);
  EXPECT_EQ(Buttons().buttonChainCount, 2);
  EXPECT_EQ(Buttons().live.chain[0], 1);
  EXPECT_EQ(Buttons().live.table[0].state, kRectButton);
  EXPECT_EQ(Buttons().live.table[5].state, kButtonFree);
  EXPECT_EQ(Buttons().hoveredButton, kNoButton);
  EXPECT_EQ(Buttons().prevHoveredButton, kNoButton);
  EXPECT_EQ(Buttons().lastHitTestX, kNoHitTestPosition) << "the pointer is tested again";
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

TEST_F(ButtonTest, TheSettersOfThePressWork) {
  LoadScript("SetButtonUpDown 1\nButtonInputOneLock\nSetButtonUpDown 256\nstop: GOTO stop");
  Pass(2);
  EXPECT_TRUE(engine.input.decideOnRelease);
  EXPECT_TRUE(Buttons().buttonInputOneLock);
  Pass(1);
  EXPECT_FALSE(engine.input.decideOnRelease) << "only the low byte counts";
}

}  // namespace
}  // namespace ruvo
