// The game-control commands through assembled scripts: the game end and its question, system
// calls, skipping and its lock, the object ranges, the background colour, the queries and the
// change-select table with the variant pictures it picks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "script/engine.h"
#include "script/picture_command_fixture.h"
#include "script/process_commands.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

using GameControlTest = testing::SchedulingFixture;

constexpr const char* kQuestion = " を終了しますか？";

// The last line of the Seen halts: the tail that would report the end of the data does not run.
TEST_F(GameControlTest, GameEndWithoutQuestionHaltsWithoutTheTail) {
  LoadScript("DI[0] = 1\nGameEnd 0");
  // Two passes would be enough for the two commands; the others give an end-of-data report the
  // chance to appear.
  Pass(4);
  EXPECT_TRUE(vm.halted);
  EXPECT_EQ(DI(0), 1);
  EXPECT_TRUE(ErrorBoxes().empty()) << "no end-of-data report";
}

TEST_F(GameControlTest, GameEndAnsweredNoGoesOnWithNoDecideOrSkipLeft) {
  // The answers are used in order: No for the first question, Yes for the second.
  AnswerBoxes("No Yes");
  LoadScript("GameEnd 1\nDI[0] = 1\nGameEnd 1\nDI[0] = 2");
  // A pending decision, a held key and a running skip are set up together, because the answer No
  // has to clear them all; otherwise the press that answered the box could carry on into the game.
  engine.input.decideInput = kDecideArrived;
  engine.input.decideByKey = 1;
  engine.input.keyDown[13] = kKeyPressed;
  engine.input.skipOn = 1;
  engine.input.skipActive = 1;
  engine.input.skipThroughChoices = 1;
  Pass(1);
  EXPECT_FALSE(vm.halted);
  EXPECT_EQ(engine.input.decideInput, kDecideNone);
  EXPECT_EQ(engine.input.decideByKey, 0);
  EXPECT_EQ(engine.input.keyDown[13], kKeyUp);
  EXPECT_EQ(engine.input.skipOn, 0);
  EXPECT_EQ(engine.input.skipActive, 0);
  EXPECT_EQ(engine.input.skipThroughChoices, 0);
  // DI[0] becomes 1 and the second question is answered Yes, so the last line never runs and DI[0]
  // does not reach 2.
  Pass(3);
  EXPECT_EQ(DI(0), 1);
  EXPECT_TRUE(vm.halted) << "answered Yes";
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{kQuestion, kQuestion}));
}

TEST_F(GameControlTest, SystemCallsNestAndNeverGoBelowZero) {
  // Two entries bring the depth to 2, and three exits must leave it at 0, not at -1. The DI[0]
  // marks let the test stop between the two halves.
  LoadScript(
      "SetGameEndCall 1\nSetGameEndCall 1\nDI[0] = 1\nSetGameEndCall 0\nSetGameEndCall 0\n"
      "SetGameEndCall 0\nDI[0] = 2\nw: GOTO w");
  engine.input.skipOn = 1;
  engine.choices.choiceKeyHighlight = 1;
  while (DI(0) == 0) Pass();
  EXPECT_EQ(engine.sched.systemCallDepth, 2);
  EXPECT_EQ(engine.input.skipOn, 0);
  EXPECT_EQ(engine.choices.choiceKeyHighlight, 0);
  while (DI(0) == 1) Pass();
  EXPECT_EQ(engine.sched.systemCallDepth, 0);
}

struct SkipCase {
  const char* name;
  const char* script;
  bool forbiddenBefore;
  // Expected for both skipOn and skipActive.
  std::uint8_t skipOn;
  std::uint8_t throughChoices;
  bool forbiddenAfter;
  std::int32_t mute;
  bool keysCleared;  // a start clears the keys
};

class SkipSwitches : public GameControlTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipSwitches, SetWhatTheInputThreadReads) {
  const SkipCase& c = GetParam();
  LoadScript(std::string(c.script) + "\nDI[0] = 1\nw: GOTO w");
  engine.input.skipForbidden = c.forbiddenBefore;
  // A key held beforehand shows whether the keys were cleared. The stop cases find it up because
  // their own SkipStart has already cleared it; a refused start and a SetSkip 0 with no skip
  // running leave it pressed.
  engine.input.keyDown[17] = kKeyPressed;
  while (DI(0) == 0) Pass();
  EXPECT_EQ(engine.input.skipOn, c.skipOn);
  EXPECT_EQ(engine.input.skipActive, c.skipOn);
  EXPECT_EQ(engine.input.skipThroughChoices, c.throughChoices);
  EXPECT_EQ(engine.input.skipForbidden, c.forbiddenAfter);
  // Only ending a skip that was running sets the count to 30; forbidding skips when none is on
  // leaves it at 0.
  EXPECT_EQ(engine.input.inputMuteCount, c.mute);
  EXPECT_EQ(engine.input.keyDown[17], c.keysCleared ? kKeyUp : kKeyPressed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkipSwitches,
    ::testing::Values(SkipCase{"Start", "SkipStart", false, 1, 0, false, 0, true},
                      SkipCase{"StartThroughChoices", "SkipStartSEL", false, 1, 1, false, 0, true},
                      SkipCase{"StartForbidden", "SkipStart", true, 0, 0, true, 0, false},
                      SkipCase{"AllowedAgain", "SetSkip 1\nSkipStart", true, 1, 0, false, 0, true},
                      SkipCase{"StopMutesTheNextPresses", "SkipStartSEL\nSkipStop", false, 0, 0,
                               false, 30, true},
                      SkipCase{"ForbidStops", "SkipStart\nSetSkip 0", false, 0, 0, true, 30, true},
                      SkipCase{"ForbidWithoutSkip", "SetSkip 0", false, 0, 0, true, 0, false}),
    testing::CaseName());

// While a lock keeps skipping on, switching it off waits; the lock never goes below zero.
TEST_F(GameControlTest, StoppingASkipWaitsWhileItIsLocked) {
  // The first SkipReleaseLock 0 meets a count of 0. If it went down to -1, the following 1 would
  // only bring it back to 0 and SkipStop would not wait at all.
  LoadScript(
      "SkipReleaseLock 0\nSkipReleaseLock 1\nSkipStart\nSkipStop\nDI[0] = 1\n"
      "SkipReleaseLock 1\nSetSkip 0\nDI[0] = 2\nw: GOTO w");
  Pass(10);
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(engine.input.skipLockCount, 1);
  EXPECT_EQ(engine.input.skipActive, 1);
  EXPECT_TRUE(engine.sched.mainProcWaiting);
  // No command in the script can release the lock now, as process 0 is held at SkipStop, so the
  // test does it.
  engine.input.skipLockCount = 0;
  Pass(4);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(engine.input.skipActive, 0);
  // The skip is already off at this point, so the new lock alone is what holds SetSkip 0 back.
  Pass(4);
  EXPECT_EQ(DI(0), 1) << "SetSkip 0 waits for the lock too";
  engine.input.skipLockCount = 0;
  Pass(2);
  EXPECT_EQ(DI(0), 2);
  EXPECT_TRUE(engine.input.skipForbidden);
}

TEST_F(GameControlTest, QueriesReadTheSkipTheSeenAndTheWayTheGameEnds) {
  AddSeen(7, "GetScriptNo DI[1]\nw: GOTO w");
  LoadScript(
      "SetSkipMode 1\nSkipStart\nCheckSkip DI[0]\nGetGameEndMode DI[2]\nGetScriptNo DI[3]\n"
      "SetSkipMode 0\nw: GOTO w");
  // A second process runs Seen 7 beside process 0. Each asks for its own script number, so DI[1]
  // gets 7 and DI[3] gets 1.
  StartSubProcess(vm, 4, 7, std::nullopt);
  engine.exit.gameEndMode = 2;
  // Five passes take process 0 through GetScriptNo, which leaves SetSkipMode 0 for the pass after
  // the first checks.
  Pass(5);
  EXPECT_TRUE(engine.input.skipReadOnly);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 7);
  EXPECT_EQ(DI(2), 2);
  EXPECT_EQ(DI(3), 1);
  Pass(1);
  EXPECT_FALSE(engine.input.skipReadOnly);
}

// The table has ten entries; the index is its operand's low byte, and anything past them is
// refused.
TEST_F(GameControlTest, TheChangeSelectTableTakesTenEntriesByTheIndexsLowByte) {
  // 0x105 is stored as 5, so the value is cut to its low byte as well, and 0x109 selects entry 9.
  // The index -1 becomes 255, which is the number its message shows. DI[2] is set to 99 first so
  // that a refused query can be seen to leave its target alone.
  LoadScript(
      "ChengeSelectCG 3, 0x105\nChengeSelectCG 0x109, 7\nChengeSelectCG 10, 1\n"
      "ChengeSelectCG -1, 1\nGetChengeSelectCGNo 3, DI[0]\nGetChengeSelectCGNo 9, DI[1]\n"
      "DI[2] = 99\nGetChengeSelectCGNo 200, DI[2]\nw: GOTO w");
  Pass(9);
  EXPECT_EQ(DI(0), 5);
  EXPECT_EQ(DI(1), 7);
  EXPECT_EQ(DI(2), 99) << "nothing is read past the table";
  for (std::size_t i = 0; i < kChangeSelectEntries; ++i) {
    EXPECT_EQ(engine.resources.changeSelectTable[i], i == 3 ? 5 : i == 9 ? 7 : 0) << i;
  }
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{
                              "ChengeSelectCG(10)：差分選択テーブルの番号が範囲外です",
                              "ChengeSelectCG(255)：差分選択テーブルの番号が範囲外です",
                              "GetChengeSelectCGNo(200)：差分選択テーブルの番号が範囲外です"}));
}

using GameControlPictureTest = testing::PictureCommandFixture;

TEST_F(GameControlPictureTest, ObjStockSetsOrderedRangesAndRefusesOthers) {
  const std::array<ObjRange, 3> before = engine.displayManager.objRanges;
  // The operands are pairs of first and end. Only the last pair is out of range, yet the second
  // must stay as it was: the command is refused as a whole.
  RunScript("ObjStock 0, 2, 3, 5, 6, 8");
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"「MenuObjStock()」でエラー"})
      << "8 is past the objects";
  EXPECT_EQ(engine.displayManager.objRanges[1].first, before[1].first);
  RunScript("ObjStock 0, 2, 3, 5, 6, 7");
  EXPECT_EQ(engine.displayManager.objRanges[1].first, 3);
  EXPECT_EQ(engine.displayManager.objRanges[2].end, 7);
}

TEST_F(GameControlPictureTest, SetColorBGGivesTheBackgroundItsColour) {
  RunScript("SetColorBG 0x120, 0x34, 0x56");
  // 0x120 is cut to 0x20. The array holds the operands in reverse order, while the brush value has
  // the first operand in its highest byte.
  EXPECT_EQ(engine.displayManager.bgColor, (std::array<std::uint8_t, 3>{0x56, 0x34, 0x20}));
  EXPECT_EQ(engine.displayManager.classBrush, 0x203456u);
  EXPECT_EQ(engine.displayManager.frame.drawChangePending, 1) << "shown at the next Disp";
}

// A variant picture on screen follows the table once it is reloaded; other pictures stay.
TEST_F(GameControlPictureTest, ReLoadChengeCGLoadsTheVariantsTheTableNowPicks) {
  // Entry 1 of the table supplies the last number: the script asks for face_change_1.cg, and with
  // the entry at 0 the picture comes from face_change_1_0.cg.
  WriteCg00("face_change_1_0.cg", testing::Solid(8, 8, testing::kRed));
  WriteCg00("face_change_1_1.cg", testing::Solid(8, 8, testing::kBlue));
  RunScript("LoadOBJ 0, \"face_change_1.cg\"\nShowOBJ 0, 1\nLoadOBJ 1, \"red.cg\"\nDisp");
  ASSERT_EQ(FramePixel(1, 1), testing::kRed);
  // Kept to compare identity: the same image object afterwards means that the picture was not
  // loaded again.
  const ImageSurface* other = Obj(1).front.image;
  RunScript("ChengeSelectCG 1, 1\nReLoadChengeCG\nDisp");
  EXPECT_EQ(FramePixel(1, 1), testing::kBlue);
  // The object keeps the name the script gave, not that of the variant, so a later reload can pick
  // by the table again.
  EXPECT_EQ(FieldText(Obj(0).front.fileName), "face_change_1.cg");
  EXPECT_EQ(Obj(1).front.image, other) << "a picture without a variant stays";
  // No file exists for variant 2. The old picture must go rather than stay on screen, and without
  // an error box.
  RunScript("ChengeSelectCG 1, 2\nReLoadChengeCG\nDisp");
  EXPECT_FALSE(HoldsPicture(Obj(0).front)) << "a variant that cannot be loaded leaves none";
  EXPECT_EQ(FramePixel(1, 1), testing::kBlack);
  EXPECT_TRUE(ErrorBoxes().empty());
}

}  // namespace
}  // namespace ruvo
