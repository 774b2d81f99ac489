// The system reset: in the middle of a page, of an effect, of a call and of a choice it leaves the
// state a starting game has, and it keeps what outlives a new start (global variables, CG buffers,
// object ranges; with SystemResetEx the pictures on screen).
#include "script/system_reset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/effect_worker.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "graphics/surface_helpers.h"
#include "platform/virtual_keys.h"
#include "script/backlog.h"
#include "script/choice_fixture.h"
#include "script/engine.h"
#include "script/instruction_cycle.h"
#include "script/key_interrupts.h"
#include "script/message_window_fixture.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;

int MaskedPixels(const ImageSurface& s) {
  int count = 0;
  for (int y = 0; y < StoredHeight(s); ++y) {
    for (int x = 0; x < StoredWidth(s); ++x) count += GetMaskValue(s, x, y) != 0 ? 1 : 0;
  }
  return count;
}

class SystemResetTest : public testing::MessageWindowFixture {
 protected:
  SystemResetTest() {
    engine.config.systemConfig.bakLogCount = 4;
    InitBacklog(vm);
    StartScaledClock(engine.effectClock);
  }
  ~SystemResetTest() override { StopEffectWorkers(engine.displayManager); }
};

// Esc calls the menu in the middle of the second page; the menu starts a cross-fade and resets.
constexpr const char* kGameInProgress =
    "SubProc 3, 2\n"
    "LockProc 3, 1\n"
    "KeyInputPush\n"
    "SetKeyInputCallLabel 27, 1, \"menu\"\n"
    "DI[0] = 7\n"
    "SetStr SI[0], \"x\"\n"
    "DG[0] = 5\n"
    "SkipReleaseLock 1\n"
    "SetGameEndCall 1\n"
    "MsgWndShow 2\n"
    "Disp\n"
    "SetTextSpeed 0\n"
    "MSGWNDNAME \"アオイ\"\n"
    "MSGWNDTEXT \"はじめのページ\"\n"
    "NoWaitR\n"
    "SetTextSpeed 40\n"
    "MSGWNDNAME \"アオイ\"\n"
    "MSGWNDTEXT \"あいうえおかきくけこ\"\n"
    "R\n"
    "DI[1] = 1\n"
    "menu: EFAllAlpha 100000\n"
    "Disp\n"
    "SystemReset\n"
    "DI[5] = 1\n"
    "w: GOTO w\n";

TEST_F(SystemResetTest, InTheMiddleOfAPageAnEffectAndACallLeavesTheStateOfAFreshStart) {
  AddSeen(2, "w: GOTO w");
  LoadPages(kGameInProgress);
  ASSERT_TRUE(RunUntil([&] { return PageText() == "あ"; }));
  ASSERT_EQ(vm.backlog.bakLogUsed, 2u);
  engine.input.pendingInterrupt = 27;
  ASSERT_TRUE(RunUntil([&] { return IsScreenEffectRunning(engine.displayManager); }));
  ASSERT_TRUE(RunUntil([&] { return DI(5) == 1; }));

  // Processes and calls: process 0 goes on after the reset, in no call.
  EXPECT_EQ(Frame().seenNo, 1);
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_EQ(vm.liveSubProcCount, 0);
  for (std::size_t p = 1; p < kProcessCount; ++p) {
    EXPECT_EQ(vm.slots[p].frame, nullptr) << p;
    EXPECT_EQ(vm.slots[p].lockedBy, -1) << p;
  }
  EXPECT_EQ(engine.sched.systemCallDepth, 0);
  // Variables: the local ones cleared, the global ones kept.
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(CellText(vm.variables.StrCells(VarArray::SI)[0]), "");
  EXPECT_EQ(vm.variables.IntCells(VarArray::DG)[0], 5);
  // Keys: the start's bindings, no pushed table.
  InterruptKeyTable defaults{};
  SetDefaultKeyBindings(defaults);
  for (int key = 0; key < platform::kVirtualKeyCount; ++key)
    EXPECT_EQ(KeyAction(engine.input.interruptKeyTable, key), defaults.action[key]) << key;
  EXPECT_TRUE(engine.input.keyInputStack.empty());
  EXPECT_EQ(engine.input.skipLockCount, 0);
  // The backlog is empty.
  EXPECT_EQ(vm.backlog.bakLogCur, 0u);
  EXPECT_EQ(vm.backlog.bakLogUsed, 0u);
  for (const BacklogEntry& entry : vm.backlog.bakLogEntries) {
    EXPECT_FALSE(entry.HoldsPage() || entry.HasName() || entry.HasVoice());
  }
  // The effect ended and left no transition behind.
  const DisplayManager& m = engine.displayManager;
  EXPECT_EQ(m.frame.runningEffectCount, 0);
  EXPECT_FALSE(IsScreenEffectRunning(m));
  EXPECT_EQ(m.transitionKind, kNoTransition);
  EXPECT_EQ(m.screenEffect.kind, EF_KIND_NONE);
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
  // The message window: hidden, no name, no text, the next text a new page.
  EXPECT_EQ(engine.msgWnd.msgWndState, kMsgWndHidden);
  EXPECT_FALSE(engine.msgWnd.nameActive);
  EXPECT_EQ(vm.msgWnd.newPage, 1);
  EXPECT_EQ(vm.msgWnd.nameKind, kNoName);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitNone);
  EXPECT_EQ(PageText(), "");
  EXPECT_EQ(SpeakerName(), "");
  {
    CountedLockHold hold(engine.drawLock);
    ASSERT_TRUE(HoldsPicture(Obj(testing::kTextObject).back));
    EXPECT_EQ(MaskedPixels(*Obj(testing::kTextObject).back.image), 0)
        << "the text picture comes back clean";
    EXPECT_EQ(Obj(testing::kNameObject).visibleRequested, 0);
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

// After the reset the game plays its next page as a starting game would, and the backlog records
// it as its first.
TEST_F(SystemResetTest, TheNextPageAfterAResetIsTheBacklogsFirst) {
  LoadPages(
      "SetTextSpeed 0\nMsgWndShow 2\nMSGWNDTEXT \"前\"\nNoWaitR\nSystemReset\nMsgWndShow 2\n"
      "MSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"後\"\nNoWaitR\nMSGWNDTEXT \"次\"\nw: GOTO w");
  ASSERT_TRUE(RunUntil([&] { return PageText() == "次"; }));
  EXPECT_EQ(vm.backlog.bakLogUsed, 2u);
  EXPECT_TRUE(BacklogEntryAt(vm.backlog, 0)->HoldsPage());
  EXPECT_TRUE(BacklogEntryAt(vm.backlog, 1)->HasName());
  EXPECT_FALSE(BacklogEntryAt(vm.backlog, 2)->HoldsPage());
}

TEST_F(SystemResetTest, IsRefusedInASubProcess) {
  AddSeen(2, "SystemResetEx\nDI[1] = 1\nw: GOTO w");
  LoadPages("DI[0] = 3\nSubProc 4, 2\nw: GOTO w");
  Run(3);
  for (int i = 0; i < 3; ++i) ExecuteInstruction(vm, 4);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(0), 3);
  EXPECT_NE(vm.slots[4].frame, nullptr);
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{"システムリセットをサブプロセスから実行することはできません"});
}

class ResetScopes : public SystemResetTest, public ::testing::WithParamInterface<const char*> {};

// Either reset while R waits takes the click-wait indicator down; after the Disp that follows it
// is hidden, also where the reset keeps the pictures on screen.
TEST_P(ResetScopes, TakeTheClickWaitIndicatorDown) {
  {
    CountedLockHold hold(engine.drawLock);
    engine.displayManager.cgbArray[0].image = testing::SolidPacked(8, 6, {0, 0, 255});
  }
  LoadPages(
      "SetAniPat 21, 0, 100, 0\nSetClickOBJ 21, 2, 0, 0\nSetKeyInputCallLabel 27, 1, \"menu\"\n"
      "SetTextSpeed 0\nMsgWndShow 2\nDisp\nMSGWNDTEXT \"あいう\"\nR\nstop: GOTO stop\nmenu: " +
      std::string(GetParam()) + "\nDisp\nDI[5] = 1\nw: GOTO w");
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.msgWaitKind == kMsgWaitPageEnd; }));
  Run(1);
  ASSERT_EQ(engine.indicators.clickObjShown.load(), 1);
  engine.input.pendingInterrupt = vk::kEscape;
  ASSERT_TRUE(RunUntil([&] { return DI(5) == 1; }));
  EXPECT_EQ(engine.indicators.clickObjShown.load(), 0);
  WaitFrameTaken(engine.displayManager);
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(Obj(21).visibleNow, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ResetScopes, ::testing::Values("SystemReset", "SystemResetEx"));

using SystemResetChoiceTest = testing::ChoiceFixture;

// Esc calls a menu while two items wait for a decision; the menu resets and shows a choice of its
// own after a Disp, which counts as the only one.
TEST_F(SystemResetChoiceTest, InTheMiddleOfAChoiceHidesItsItemsAndForgetsIt) {
  LoadChoices(
      "SetKeyInputCallLabel 27, 1, \"menu\"\nSEL DI[0], \"あ\", \"い\"\nDI[1] = 1\n"
      "stop: GOTO stop\n"
      "menu: SystemReset\nDI[5] = 1\nDisp\nSEL DI[2], \"う\", \"え\", \"お\"\nw: GOTO w");
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.selCount == 2; }));
  PointAt(1);
  ASSERT_TRUE(RunUntil([&] { return vm.choice.hoverItem == 1; }));
  engine.input.pendingInterrupt = vk::kEscape;
  ASSERT_TRUE(RunUntil([&] { return DI(5) == 1; }));

  EXPECT_EQ(vm.msgWnd.selCount, 0);
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 0);
  EXPECT_EQ(engine.choices.selActiveCount.load(), 0);
  EXPECT_EQ(engine.choices.choiceKeyHighlight.load(), 0);
  EXPECT_EQ(vm.msgWnd.msgWaitKind, kMsgWaitNone);
  for (int k = 0; k < 2; ++k) {
    for (int part = 0; part < 4; ++part) {
      EXPECT_EQ(Part(k, part).visibleNow, 0) << k << " " << part;
      EXPECT_EQ(Part(k, part).visibleRequested, 0) << k << " " << part;
    }
  }

  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.selCount == 3; }));
  EXPECT_EQ(engine.choices.selActiveCount.load(), 1);
  EXPECT_EQ(engine.choices.shownChoiceCount.load(), 12);
  EXPECT_EQ(DI(1), 0) << "the first choice was never decided";
  EXPECT_TRUE(ErrorBoxes().empty());
}

class SystemResetPictureTest : public testing::PictureCommandFixture {
 protected:
  SystemResetPictureTest() { StartScaledClock(engine.effectClock); }
  ~SystemResetPictureTest() override { StopEffectWorkers(engine.displayManager); }
};

TEST_F(SystemResetPictureTest, KeepsWhatOutlivesANewStartAndExKeepsThePicture) {
  RunScript(
      "DG[0] = 3\nDT[0] = 4\nSetStr SG[0], \"g\"\nSetStr ST[0], \"t\"\nLoadCGB 2, \"blue.cg\"\n"
      "ObjStock 0, 2, 3, 5, 6, 7\nLoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  ASSERT_EQ(FramePixel(1, 1), testing::kRed);
  RunScript("SystemResetEx\nDisp");
  EXPECT_EQ(FramePixel(1, 1), testing::kRed);
  EXPECT_EQ(Obj(0).visibleNow, 1);
  RunScript("SystemReset\nDisp");
  EXPECT_EQ(FramePixel(1, 1), testing::kBlack);
  EXPECT_FALSE(HoldsPicture(Obj(0).front) || HoldsPicture(Obj(0).back));
  EXPECT_EQ(vm.variables.IntCells(VarArray::DG)[0], 3);
  EXPECT_EQ(vm.variables.IntCells(VarArray::DT)[0], 4);
  EXPECT_EQ(CellText(vm.variables.StrCells(VarArray::SG)[0]), "g");
  EXPECT_EQ(CellText(vm.variables.StrCells(VarArray::ST)[0]), "t");
  EXPECT_TRUE(IsLoaded(Cgb(2).image));
  EXPECT_EQ(engine.displayManager.objRanges[1].first, 3);
  EXPECT_TRUE(ErrorBoxes().empty());
}

// A fade of an object that will never end by itself: the reset ends it, and the object shows its
// new picture without a transition left on its record.
TEST_F(SystemResetPictureTest, EndsARunningObjectEffect) {
  RunScript(
      "LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp\nLoadOBJ 0, \"blue.cg\"\n"
      "EFObjAlpha 0, 100000\nDisp");
  ASSERT_EQ(ProcEffectCount(engine.displayManager, 0), 1);
  RunScript("SystemResetEx\nDisp");
  EXPECT_EQ(engine.displayManager.frame.runningEffectCount, 0);
  EXPECT_EQ(ProcEffectCount(engine.displayManager, 0), 0);
  EXPECT_EQ(Obj(0).effect.kind, EF_KIND_NONE);
  EXPECT_EQ(Obj(0).effect.progress, kEffectDone);
  EXPECT_EQ(FramePixel(1, 1), testing::kBlue);
}

// The program effects end with the reset: nothing they held up stays locked, no group stays linked.
TEST_F(SystemResetPictureTest, EndsTheProgramEffects) {
  for (const char* reset : {"SystemReset", "SystemResetEx"}) {
    RunScript("ProgEFON 1\nProgEFGroupON 1, 3\nProgEFON 5");
    ASSERT_EQ(engine.sched.saveLoadLockCount.load(), 2) << reset;
    RunScript(reset);
    EXPECT_EQ(engine.sched.saveLoadLockCount.load(), 0) << reset;
    EXPECT_EQ(engine.displayManager.frame.progEffectOnCount.load(), 0) << reset;
    EXPECT_EQ(ProcEffectCount(engine.displayManager, 0), 0) << reset;
    for (int n = 0; n < 6; ++n) {
      EXPECT_NE(Obj(n).effect.kind, EF_KIND_PROG) << reset << ": object " << n;
      EXPECT_EQ(Obj(n).groupLinked, 0) << reset << ": object " << n;
    }
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

}  // namespace
}  // namespace ruvo
