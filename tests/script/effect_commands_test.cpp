// The transition, mask and object-transition commands and the waits on effects, through assembled
// scripts on a scene whose paint thread composes every requested frame. The effects run on the
// real clock: the tests give them durations either far too long to end by themselves or short
// enough to wait for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/effect_worker.h"
#include "graphics/frame_cycle.h"
#include "platform/codepage.h"
#include "script/instruction_cycle.h"
#include "script/picture_command_fixture.h"
#include "support/file_text.h"

namespace ruvo {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kRed;

class EffectCommandsTest : public testing::PictureCommandFixture {
 protected:
  EffectCommandsTest() {
    std::filesystem::create_directories(temp / "msk");
    platform::CopyToField(engine.config.systemConfig.mskFolder,
                          sizeof engine.config.systemConfig.mskFolder, "msk");
    StartScaledClock(engine.effectClock);
    WriteMask("zero.msk", 0);
    WriteMask("full.msk", 255);
  }
  ~EffectCommandsTest() override { StopEffectWorkers(engine.displayManager); }

  // A mask of one value over the whole scene.
  void WriteMask(const std::string& name, std::uint8_t value) {
    const std::vector<std::uint8_t> values(testing::kSceneWidth * testing::kSceneHeight, value);
    const testing::Bytes file =
        testing::EncodeMsk0(testing::kSceneWidth, testing::kSceneHeight, values);
    testing::WriteText(temp / "msk" / name,
                       std::string(reinterpret_cast<const char*>(file.data()), file.size()));
  }

  // Runs `source` in process 0 until it has run its last line, its waits included; false when it
  // is still waiting after five seconds.
  bool RunToEnd(std::string_view source) {
    LoadScript(std::string(source) + "\nNOP");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Frame().ip != seen.size - 2) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Run(1);
    }
    return true;
  }

  // Runs the one line `source` as process `p` (which stops after it, short of its Seen's end).
  void RunAsProcess(std::uint16_t p, std::string_view source) {
    AddSeen(static_cast<std::uint16_t>(10 + p), std::string(source) + "\nNOP");
    vm.slots[p].frame = std::make_unique<ScriptFrame>();
    ScriptFrame& frame = *vm.slots[p].frame;
    frame.seen = &vm.seenFiles.back();
    frame.seenNo = frame.seen->seenNo;
    frame.ip = frame.seen->header.codeOffset;
    ExecuteInstruction(vm, p);
  }

  DisplayManager& m = engine.displayManager;
};

TEST_F(EffectCommandsTest, ACrossFadeShowsTheOldPictureFirstAndTheNewOneAfterDispWait) {
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  ASSERT_EQ(FramePixel(1, 1), kRed);
  RunScript("LoadOBJ 0, \"blue.cg\"\nEFAllAlpha 100000\nDisp");
  EXPECT_EQ(ProcEffectCount(m, 0), 1);
  EXPECT_TRUE(IsScreenEffectRunning(m));
  EXPECT_EQ(FramePixel(1, 1), kRed) << "the blend has only begun";

  // The first pass of DispWait commits; the effect it waits for is ended by the stop of all
  // processes that D_WaitEffectInput gives on a decide.
  engine.input.decideInput = kDecideArrived;
  ASSERT_TRUE(RunToEnd("D_WaitEffectInput\nWaitEffect"));
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
  EXPECT_FALSE(IsScreenEffectRunning(m));
  WaitFrameTaken(m);
  EXPECT_EQ(FramePixel(1, 1), kBlue);
  EXPECT_EQ(m.transitionKind, kNoTransition);
}

TEST_F(EffectCommandsTest, DispWaitReturnsOnceItsTransitionHasEnded) {
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  ASSERT_TRUE(RunToEnd("LoadOBJ 0, \"blue.cg\"\nEFAllAlphaMsk 0, 200, 0, 0, 0\nDispWait"));
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
  EXPECT_EQ(Frame().dispWaitActive, 0);
  EXPECT_FALSE(engine.sched.mainDispWaiting);
  WaitFrameTaken(m);
  EXPECT_EQ(FramePixel(1, 1), kBlue);
}

TEST_F(EffectCommandsTest, AFigureFadesInThroughItsObjectTransition) {
  RunScript("LoadOBJ 2, \"blue.cg\"\nShowOBJ 2, 1\nEFObjAlpha 2, 100000\nDisp");
  EXPECT_EQ(Obj(2).effect.kind, EF_KIND_ALPHA);
  EXPECT_EQ(ProcEffectCount(m, 0), 1);
  EXPECT_EQ(FramePixel(1, 1), kBlack) << "it appears through its effect";
  StopAllProcessEffects(m);
  ASSERT_TRUE(RunToEnd("WaitEffect"));
  WaitFrameTaken(m);
  EXPECT_EQ(Obj(2).effect.kind, EF_KIND_NONE);
  EXPECT_EQ(FramePixel(1, 1), kBlue);
}

TEST_F(EffectCommandsTest, RangeErrorsAreReportedAndArmNothing) {
  struct Case {
    const char* script;
    const char* error;
  };
  // One mask slot, eight objects.
  const Case cases[] = {
      {"EFAllAlphaMsk 1, 100, 0, 0, 0", "指定エフェクトマスク番号『1』が範囲外です"},
      {"EFAllMskCMoveB 300, 100, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 100",
       "指定エフェクトマスク番号『300』が範囲外です"},
      {"EFObjAlpha 8, 100", "指定レイヤー番号「8」が範囲外です"},
      {"EFObjAlphaMsk 8, 5, 100, 0, 0, 0", "指定レイヤー番号「8」が範囲外です"},
      {"EFObjAlphaMsk 1, 5, 100, 0, 0, 0", "指定エフェクトマスク番号『5』が範囲外です"},
      {"EFGObjAlpha 2, 9, 100", "指定レイヤー番号「9」が範囲外です"},
      {"EFAObjMskMove 1, 100, 0, 0, 1, 1, 0, 0", "指定エフェクトマスク番号『1』が範囲外です"},
      {"LoadMSK 1, \"zero.msk\"", "指定エフェクトマスク番号『1』が範囲外です"},
      {"ReleaseMSK 65535", "指定エフェクトマスク番号『65535』が範囲外です"},
  };
  RunScript("LoadOBJ 1, \"red.cg\"\nShowOBJ 1, 1");
  std::size_t boxes = 0;
  for (const Case& c : cases) {
    RunScript(c.script);
    const std::vector<std::string> shown = ErrorBoxes();
    ASSERT_EQ(shown.size(), ++boxes) << c.script;
    EXPECT_EQ(shown.back(), c.error) << c.script;
    EXPECT_EQ(vm.pendingDispKind, kNoTransition) << c.script;
    EXPECT_EQ(m.frame.armedWorkerCount, 0) << c.script;
    EXPECT_EQ(m.objArray[2].groupLinked, 0) << c.script;
  }
  RunScript("Disp");
  EXPECT_EQ(FramePixel(1, 1), kRed) << "no snapshot: the picture comes at once";
}

TEST_F(EffectCommandsTest, OtherProcessesAndSkippingStartNoEffect) {
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1");
  RunAsProcess(2, "EFAllAlpha 100000");
  RunAsProcess(3, "EFObjAlpha 0, 100000");
  EXPECT_EQ(vm.pendingDispKind, kNoTransition);
  EXPECT_EQ(m.frame.armedWorkerCount, 0);
  RunScript("Disp");
  EXPECT_EQ(FramePixel(1, 1), kRed);

  engine.input.skipActive = 1;
  RunScript("LoadOBJ 0, \"blue.cg\"\nEFAllAlpha 100000\nEFObjAlpha 0, 100000\nDisp");
  engine.input.skipActive = 0;
  EXPECT_EQ(ProcEffectCount(m, 0), 0);
  EXPECT_EQ(FramePixel(1, 1), kBlue) << "a skipping script shows the next picture at once";
}

TEST_F(EffectCommandsTest, EveryChangedObjectGetsAWorkerOfItsOwn) {
  RunScript("EFAObjAlpha 100000");
  EXPECT_EQ(m.frame.armedWorkerCount, 0) << "nothing changed since the last frame";
  EXPECT_EQ(m.frame.goFlag, 0) << "the go is still taken back";
  RunScript("Disp");

  RunScript("LoadOBJ 1, \"red.cg\"\nLoadOBJ 3, \"blue.cg\"\nShowOBJ 1, 1\nShowOBJ 3, 1");
  RunScript("EFAObjAlpha 100000\nDisp");
  EXPECT_EQ(ProcEffectCount(m, 0), 2);
  for (int n = 0; n < static_cast<int>(testing::kSceneObjects); ++n)
    EXPECT_EQ(Obj(n).effect.kind, n == 1 || n == 3 ? EF_KIND_ALPHA : EF_KIND_NONE) << n;
}

TEST_F(EffectCommandsTest, AGroupRunsFromTheSmallerNumberAndItsHeadCarriesTheChange) {
  RunScript("LoadOBJ 6, \"red.cg\"\nShowOBJ 6, 1\nEFGObjAlpha 7, 4, 100000");
  for (int n = 4; n <= 7; ++n) EXPECT_EQ(Obj(n).groupLinked, n == 4 ? 0 : 1) << n;
  EXPECT_EQ(Obj(4).dirty, 1) << "a member changed";
  RunScript("Disp");
  EXPECT_EQ(Obj(4).effect.kind, EF_KIND_ALPHA);
  EXPECT_EQ(Obj(6).effect.kind, EF_KIND_NONE);
  StopAllProcessEffects(m);
  ASSERT_TRUE(RunToEnd("WaitEffect"));

  // Nothing of the group changed: the head stays clean and still gets its worker.
  RunScript("Disp");
  WaitFrameTaken(m);
  RunScript("EFGObjAlpha 0, 1, 100000");
  EXPECT_EQ(Obj(0).dirty, 0);
  RunScript("Disp");
  EXPECT_EQ(ProcEffectCount(m, 0), 1);
}

TEST_F(EffectCommandsTest, AnObjectFadeStoppedHalfWayIsTakenUpMirroredByTheNext) {
  RunScript("LoadOBJ 1, \"red.cg\"\nShowOBJ 1, 1\nDisp");
  {
    CountedLockHold hold(m.drawLock);
    Obj(1).effect.progress = 40;  // what a superseded fade left
  }
  RunScript("EFObjAlpha 1, 100000\nDisp");
  EXPECT_EQ(Obj(1).effect.progress, 215);
}

TEST_F(EffectCommandsTest, LoadMskReadsANameOnceAndOnlyAnotherNameAgain) {
  ASSERT_TRUE(RunToEnd("LoadMSK 0, \"zero.msk\""));
  const MaskSlot& slot = m.maskSlots[0];
  ASSERT_TRUE(IsLoaded(slot.maskImage));
  EXPECT_EQ(GetMaskImageValueClamped(slot.maskImage, 3, 3), 0);

  WriteMask("zero.msk", 77);  // changed on disk: the same name is not read again
  RunScript("LoadMSK 0, \"zero.msk\"");
  EXPECT_EQ(GetMaskImageValueClamped(slot.maskImage, 3, 3), 0);
  RunScript("LoadMSK 0, \"ZERO.msk\"");  // another name to the slot, the same file to the system
  EXPECT_EQ(GetMaskImageValueClamped(slot.maskImage, 3, 3), 77);
  EXPECT_TRUE(ErrorBoxes().empty());

  RunScript("LoadMSK 0, \"missing.msk\"");
  RunScript("LoadMSK 0, \"missing.msk\"");
  const std::vector<std::string> boxes = ErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "the name stays recorded: the second load does nothing";
  EXPECT_EQ(boxes[0], "マスクファイルが読み込めません　『missing.msk』");
  EXPECT_FALSE(IsLoaded(slot.maskImage));

  RunScript("ReleaseMSK 0\nReleaseMSK 0");
  EXPECT_EQ(slot.maskName[0], '\0');
  RunScript("LoadMSK 0, \"missing.msk\"");
  EXPECT_EQ(ErrorBoxes().size(), 2u) << "released, the name is tried again";
}

TEST_F(EffectCommandsTest, AMaskReloadedWhileItsTransitionRunsShowsInTheNextFrame) {
  // A mask move that hardly moves: its progress stays 127, and with sharpness 10 a mask value of
  // 0 shows nothing of the new picture and 255 all of it.
  RunScript("LoadMSK 0, \"zero.msk\"\nLoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  RunScript("LoadOBJ 0, \"blue.cg\"\nEFAllMskMove 0, 100000, 0, 0, 0, 1, 10, 0\nDisp");
  EXPECT_EQ(FramePixel(1, 1), kRed);
  RunScript("LoadMSK 0, \"full.msk\"");
  SetFrameFlags(m, frame_flag::kFrameRequested);
  WaitFrameTaken(m);
  EXPECT_EQ(FramePixel(1, 1), kBlue);
}

}  // namespace
}  // namespace ruvo
