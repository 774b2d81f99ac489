// The local save over a small scene: what a slot keeps and brings back, the refusals and the
// failures, and the stored layout read back by offsets of its own.
#include "script/save/local_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/field_text.h"
#include "base/little_endian.h"
#include "common/sample_save.h"
#include "graphics/surface_helpers.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/choice_context.h"
#include "script/choice_items.h"
#include "script/indicator_state.h"
#include "script/picture_command_fixture.h"
#include "script/save/global_save.h"
#include "script/save/local_save_blocks.h"

namespace ruvo {
namespace {

using testing::kRed;

// The constructor leaves one caller frame below the running script, at Seen 1 and ip 40, because a
// snapshot needs it: with an empty call stack LocalSaveCreate fails. A test then saves through
// SaveSlot, disturbs the state by script or by hand, and loads through LoadSlot.
class LocalSaveTest : public testing::PictureCommandFixture {
 protected:
  LocalSaveTest() {
    ScriptFrame& caller = PrepareLocalSaves();
    // The file names a frame's script by number, and the load binds the frame to the loaded Seen
    // through it. The ip of 40 is a value the first test can recognise when it comes back.
    caller.seenNo = 1;
    caller.ip = 40;
  }

  platform::Path Slot(std::string_view name) { return temp / "save" / std::string(name); }
  // An unreadable slot gives an empty buffer instead of a failure, so a test that indexes into the
  // bytes has to assert their size first.
  platform::Bytes SlotBytes(std::string_view name) {
    return platform::ReadWholeFile(Slot(name)).value_or(platform::Bytes{});
  }
  // LocalSaveCreate takes the snapshot, with a thumbnail of 16 x 12 pixels, and LocalSave then
  // writes it to the named slot. The order matters, since LocalSave without a snapshot only
  // reports an error.
  void SaveSlot(std::string_view name) {
    RunScript("LocalSaveCreate 16, 12\nLocalSave \"" + std::string(name) + "\"");
  }
  void LoadSlot(std::string_view name) { RunScript("LocalLoad \"" + std::string(name) + "\""); }
};

TEST_F(LocalSaveTest, ASlotBringsBackVariablesObjectsAndCallerFrames) {
  // Object 1 has a picture of its own and is shown; object 3 merely links to buffer 2 and stays
  // hidden. The two come back by different routes, which the checks below tell apart.
  RunScript(
      "DI[3] = 77\nSetStr SI[2], \"kept\"\nLoadOBJ 1, \"red.cg\"\nShowOBJ 1, 1\n"
      "LoadCGB 2, \"blue.cg\"\nCGBLink 3, 2\nDisp");
  SaveSlot("one.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];

  // Overwriting and releasing what the slot kept makes sure that the values checked below can come
  // only from the file.
  RunScript("DI[3] = 5\nSetStr SI[2], \"lost\"\nReleaseOBJ 1\nReleaseCGB 2\nDisp");
  // The caller frame must be rebuilt from the file as well, not found still standing here.
  vm.slots[0].callStack.clear();
  LoadSlot("one.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];

  EXPECT_EQ(DI(3), 77);
  EXPECT_EQ(SI(2), "kept");
  ASSERT_EQ(vm.slots[0].callStack.size(), 1u);
  EXPECT_EQ(vm.slots[0].callStack[0].frame->ip, 40u);
  EXPECT_EQ(vm.slots[0].callStack[0].frame->seen, &seen) << "bound to the loaded Seen by number";
  // A shown object comes back as a show that is still pending: requested, in transition and with
  // its picture in the back state. The Disp further down brings it to the screen.
  EXPECT_EQ(Obj(1).visibleRequested, 1);
  EXPECT_EQ(Obj(1).inTransition, 1);
  ASSERT_TRUE(HoldsPicture(Obj(1).back)) << "the picture waits in the back state";
  EXPECT_EQ(FieldText(Obj(1).back.fileName), "red.cg");
  EXPECT_EQ(FieldText(Cgb(2).name), "blue.cg");
  // Object 3 is not shown: it comes back in its front state, borrowing the restored buffer.
  EXPECT_EQ(Obj(3).front.imageLink, 2);
  // The addresses are compared, not the pixels, so a private copy of the buffer's picture would
  // fail here.
  EXPECT_EQ(Obj(3).front.image, &Cgb(2).image);
  RunScript("Disp");
  EXPECT_EQ(FramePixel(0, 0), kRed);
}

// Both slots are written from a single snapshot, since the second LocalSave runs without another
// LocalSaveCreate. Only the time field may then differ.
TEST_F(LocalSaveTest, TwoSlotsOfOneSnapshotDifferOnlyInTheirTimes) {
  RunScript("DI[0] = 1\nLoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  SaveSlot("a.sav");
  // Without this pause both saves could carry the same time, and the inequality below would fail
  // by chance.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RunScript("LocalSave \"b.sav\"");
  platform::Bytes a = SlotBytes("a.sav");
  platform::Bytes b = SlotBytes("b.sav");
  ASSERT_EQ(a.size(), b.size());
  // The thumbnail starts behind the time field, so a file longer than its offset holds that whole
  // field and the raw reads and fills below stay in bounds.
  ASSERT_GT(a.size(), local_save::kThumbnailOffset);
  EXPECT_NE(std::memcmp(a.data() + local_save::kTimeOffset, b.data() + local_save::kTimeOffset,
                        local_save::kTimeSize),
            0);
  std::fill_n(a.begin() + local_save::kTimeOffset, local_save::kTimeSize, 0);
  std::fill_n(b.begin() + local_save::kTimeOffset, local_save::kTimeSize, 0);
  EXPECT_EQ(a, b);

  // A second snapshot of the same state writes the same bytes: nothing unset reaches the file.
  RunScript("LocalSaveCreate 16, 12");
  const platform::Bytes snapshot = SlotBytes(kSnapshotFileName);
  // The time in `a` was zeroed above, so equality also says that the snapshot keeps this field
  // zero and that the time first appears in the slot LocalSave writes.
  EXPECT_EQ(snapshot, a);
}

TEST_F(LocalSaveTest, FailuresAndRefusalsReportTheirMessagesAndChangeNothing) {
  RunScript("LocalSave \"early.sav\"");
  EXPECT_FALSE(platform::FileExists(Slot("early.sav")));
  RunScript("LocalLoad \"missing.sav\"");
  // A count above zero refuses both commands. The load of missing.sav now gives the refusal and
  // not the failure it gave a moment ago, so the lock is tested before the file is opened.
  engine.sched.saveLoadLockCount = 1;
  RunScript("LocalSaveCreate 16, 12\nLocalLoad \"missing.sav\"");
  engine.sched.saveLoadLockCount = 0;
  // The boxes follow the order of the commands: a save without a snapshot, a load of a file that
  // does not exist, then the create and the load under the lock.
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{
                              "ローカルデータのセーブに失敗しました",
                              "ローカルデータのロードに失敗しました",
                              "現在セーブ不可能処理状態です",
                              "現在ロード不可能処理状態です",
                          }));

  vm.slots[0].callStack.clear();
  RunScript("LocalSaveCreate 16, 12");
  EXPECT_EQ(ErrorBoxes().back(), "ローカルデータのセーブ情報構築に失敗しました")
      << "without the game's frames below the menu there is nothing to keep";
  // No create has succeeded anywhere in this test, so no snapshot path may be set.
  EXPECT_TRUE(vm.snapshotPath.empty());
}

TEST_F(LocalSaveTest, AForeignOrDamagedFileChangesNothing) {
  RunScript("DI[1] = 9\nLoadOBJ 2, \"red.cg\"\nShowOBJ 2, 1\nDisp");
  SaveSlot("good.sav");
  const platform::Bytes good = SlotBytes("good.sav");
  // The file holds 9 and the running game 4. The DI cells come first in the body, so a load that
  // applied even its first block before refusing would show up in DI[1].
  RunScript("DI[1] = 4");

  struct Case {
    const char* what;
    platform::Bytes bytes;
  };
  std::vector<Case> cases;
  // Each cut ends in a different place: 0 is an empty file, 3 ends inside the first four bytes,
  // 1311 lacks the last byte of the thumbnail size stored at 1308, the next ends within the
  // thumbnail, and the last is one byte short of a complete file.
  for (const std::size_t cut :
       {std::size_t{0}, std::size_t{3}, std::size_t{1311}, local_save::kThumbnailOffset + 10,
        good.size() / 2, good.size() - 1}) {
    cases.push_back({"truncated", platform::Bytes(good.begin(), good.begin() + cut)});
  }
  // The length has to match exactly, so a single zero behind a complete body is refused too.
  platform::Bytes longer = good;
  longer.push_back(0);
  cases.push_back({"a byte too many", longer});
  platform::Bytes foreign = good;
  // One flipped bit leaves the length and all other fields as they were, so only the comparison of
  // the identity can refuse this file.
  foreign[local_save::kIdentityOffset + 1] ^= 1;
  cases.push_back({"another game's", foreign});
  platform::Bytes hugeThumbnail = good;
  // The size is stored little-endian, so this is its top byte. It becomes at least 0x7F000000,
  // which is positive even as a signed number and far beyond the end of the file.
  hugeThumbnail[local_save::kThumbnailSizeOffset + 3] = 0x7F;
  cases.push_back({"a thumbnail size past the end", hugeThumbnail});

  for (const Case& c : cases) {
    ASSERT_TRUE(platform::WriteFileAtomically(Slot("bad.sav"), c.bytes));
    // The boxes add up over the cases, so each case compares with the count taken just before its
    // own load and must add exactly one.
    const std::size_t boxes = ErrorBoxes().size();
    LoadSlot("bad.sav");
    EXPECT_EQ(ErrorBoxes().size(), boxes + 1) << c.what << " " << c.bytes.size();
    EXPECT_EQ(DI(1), 4) << c.what << " " << c.bytes.size();
    // An applied load would leave the picture of this shown object waiting in its back state. A
    // picture still in front means that nothing was applied.
    EXPECT_TRUE(HoldsPicture(Obj(2).front)) << c.what;
  }
}

TEST_F(LocalSaveTest, ObjectsComeBackAsTheirTweensAndVisibilityWillLeaveThem) {
  // Object 0 is shown and has nothing pending. Object 1 is loaded twice but never shown, so a
  // picture is left in its back state; the two assertions before the save confirm these starting
  // points.
  RunScript(
      "LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nLoadOBJ 1, \"blue.cg\"\nDisp\nLoadOBJ 1, \"red.cg\"");
  {
    CountedLockHold draw(engine.drawLock);
    // Object 0 fades in: the save keeps where the fade goes.
    Obj(0).front.alpha = 10;
    // The fade is set up by hand: alpha stands at 10 with one tween under way to 200. The load
    // must give 200 and a tween count of 0, as if the fade had already ended.
    Obj(0).front.tween.alphaTweenCount = 1;
    Obj(0).front.tween.alphaTarget = 200;
  }
  ASSERT_FALSE(HoldsPicture(Obj(0).back));
  ASSERT_TRUE(HoldsPicture(Obj(1).back));
  SaveSlot("tween.sav");
  LoadSlot("tween.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(Obj(0).back.alpha, 200);
  EXPECT_EQ(Obj(0).back.tween.alphaTweenCount, 0);
  // Object 1 is invisible with a picture in its back state: it comes back in its front state.
  EXPECT_TRUE(HoldsPicture(Obj(1).front));
  EXPECT_FALSE(HoldsPicture(Obj(1).back));
}

// A program effect refuses the load; the state a load applies has none left on.
TEST_F(LocalSaveTest, ALoadEndsTheProgramEffects) {
  SaveSlot("plain.sav");
  RunScript("ProgEFON 1\nProgEFGroupON 1, 2\nLocalLoad \"plain.sav\"");
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"現在ロード不可能処理状態です"});
  // Parsing and applying are called directly because the LocalLoad command has just refused.
  // Parsing only fills `parsed`; the game changes when it is applied.
  ParsedLocalSave parsed;
  ASSERT_TRUE(ParseLocalSave(vm, SlotBytes("plain.sav"), parsed));
  ApplyLocalSave(vm, parsed);
  // The lock count must fall to zero together with the effects, since a count left standing would
  // go on refusing every later save and load.
  EXPECT_EQ(engine.sched.saveLoadLockCount.load(), 0);
  EXPECT_EQ(engine.displayManager.frame.progEffectOnCount.load(), 0);
  EXPECT_NE(Obj(1).effect.kind, EF_KIND_PROG);
  EXPECT_EQ(Obj(2).groupLinked, 0);
}

TEST_F(LocalSaveTest, ALoadStopsSkippingWhenTheSaveForbadeIt) {
  // The ban is in force at the save and lifted before the load, while skipping is running. The
  // load has to restore the ban and also end the skip in progress.
  engine.input.skipForbidden = true;
  SaveSlot("noskip.sav");
  engine.input.skipForbidden = false;
  engine.input.skipActive = 1;
  engine.input.skipOn = 1;
  LoadSlot("noskip.sav");
  EXPECT_TRUE(engine.input.skipForbidden);
  EXPECT_EQ(engine.input.skipActive, 0);
  EXPECT_EQ(engine.input.skipOn, 0);
  EXPECT_TRUE(engine.input.loadInputLock) << "input waits for the script's return";
}

TEST_F(LocalSaveTest, TheChoicePointAndItsColumnComeBack) {
  // The capacity of three matches the three entries in each of the column vectors below.
  vm.msgWnd.maxSelCount = 3;
  vm.choice.selMaskIndex = 4;
  vm.choice.selReadMode = 2;
  vm.choice.selItemX = {1.5f, 2.5f, 3.5f};
  vm.choice.selItemY = {10, 20, 30};
  vm.choice.selItemWidth = {7, 8, 9};
  vm.choice.selMaxWidth = 9;
  vm.choice.selSeenNo = 1;
  SaveSlot("choice.sav");
  // This copy is the reference for the comparisons, because the live context is emptied before the
  // load.
  const ChoiceContext saved = vm.choice;
  vm.choice = {};
  LoadSlot("choice.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(vm.choice.selMaskIndex, saved.selMaskIndex);
  EXPECT_EQ(vm.choice.selReadMode, saved.selReadMode);
  EXPECT_EQ(vm.choice.selItemX, saved.selItemX);
  EXPECT_EQ(vm.choice.selItemY, saved.selItemY);
  EXPECT_EQ(vm.choice.selItemWidth, saved.selItemWidth);
  EXPECT_EQ(vm.choice.selMaxWidth, 9);
  EXPECT_EQ(vm.choice.selSeenNo, 1);
}

TEST_F(LocalSaveTest, TheIndicatorsComeBack) {
  // The values differ from one another and one is negative, so exchanged fields or a lost sign
  // would be noticed.
  IndicatorState& i = engine.indicators;
  i.clickObjNo = 6;
  i.clickObjSeparate = 2;
  i.clickObjX = -3;
  i.clickObjY = 4;
  i.koeRepeatObjNo = 5;
  vm.koeRepeatChar = 2;
  vm.koeRepeatFile = "v001.ogg";
  SaveSlot("indicators.sav");
  i.clickObjNo = 0;
  i.clickObjSeparate = 0;
  i.clickObjX = 0;
  i.clickObjY = 0;
  i.koeRepeatObjNo = kNoKoeRepeat;
  vm.koeRepeatFile.clear();
  LoadSlot("indicators.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(i.clickObjNo, 6);
  EXPECT_EQ(i.clickObjSeparate, 2);
  EXPECT_EQ(i.clickObjX, -3);
  EXPECT_EQ(i.clickObjY, 4);
  EXPECT_EQ(i.koeRepeatObjNo, 5);
  EXPECT_EQ(vm.koeRepeatChar, 2);
  EXPECT_EQ(vm.koeRepeatFile, "v001.ogg");
}

// The click-wait indicator shown at the save is hidden again for the next page.
TEST_F(LocalSaveTest, ALoadResetsTheClickWaitIndicator) {
  IndicatorState& i = engine.indicators;
  i.clickObjNo = 6;
  i.clickObjSeparate = 1;
  RunScript("LoadOBJ 6, \"red.cg\"\nShowOBJ 6, 1\nDisp");
  // The flag is set by hand, as if a click wait had shown object 6. The file then holds a visible
  // object and a set flag, and the load must clear both.
  i.clickObjShown = 1;
  SaveSlot("shown.sav");
  LoadSlot("shown.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(i.clickObjShown, 0);
  EXPECT_EQ(Obj(6).visibleRequested, 0);
}

// The screen colour of the save is applied as SetColorBG applies it.
TEST_F(LocalSaveTest, ALoadAppliesTheSavedScreenColour) {
  RunScript("SetColorBG 10, 20, 30");
  SaveSlot("colour.sav");
  RunScript("SetColorBG 0, 0, 0");
  LoadSlot("colour.sav");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  // The command takes red, green and blue, while `bgColor` keeps blue first, so 10, 20, 30 becomes
  // {30, 20, 10}. The brush packs red highest: 0x0A, 0x14 and 0x1E give 0x0A141E.
  EXPECT_EQ(engine.displayManager.bgColor, (std::array<std::uint8_t, 3>{30, 20, 10}));
  EXPECT_EQ(engine.displayManager.classBrush, 0x0A141Eu);
}

// An extended choice on screen gets its frames chosen again from the restored mask: an option
// chosen before shows the chosen frames, unless the read mode shows plain ones.
TEST_F(LocalSaveTest, TheFramesOfAShownExtendedChoiceFollowTheRestoredMask) {
  SysObjNumbers& sys = engine.config.systemConfig.sysObjNumbers;
  sys.selFirstObj = 0;  // from the first system object on
  sys.selEndObj = 3;
  vm.msgWnd.maxSelCount = 1;
  auto& frames = engine.msgWnd.selWndPictures[0].frameImage;
  // Entry n is n + 1 pixels wide, so widths 1 and 2 identify the plain frame and highlight, and 3
  // and 4 the pair for an option chosen before.
  for (int entry = 0; entry < 4; ++entry) frames[entry] = SolidPacked(entry + 1, 1, kRed);
  // Bit 0 of mask 0 marks the first option of this choice as chosen before.
  seen.selKidokuMasks = {1};
  const struct {
    std::uint8_t readMode;
    int frameWidth, highlightWidth;  // the entry's width tells which picture was copied
  } cases[] = {{sel_read_mode::kChosenFrames, 3, 4}, {sel_read_mode::kPlainFrames, 1, 2}};
  for (const auto& c : cases) {
    // The choice counts as shown because selCount is 1. These fields are set anew in each round,
    // so the second case does not depend on what the first load left.
    vm.msgWnd.selCount = 1;
    vm.choice.selSeenNo = 1;
    vm.choice.selMaskIndex = 0;
    vm.choice.selReadMode = c.readMode;
    SaveSlot("extended.sav");
    LoadSlot("extended.sav");
    ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
    // The mask marks the option as chosen in both rounds, so the read mode alone decides between
    // widths 3 and 4 and widths 1 and 2.
    for (const auto& [part, width] : {std::pair{choice_part::kFrame, c.frameWidth},
                                      std::pair{choice_part::kHighlight, c.highlightWidth}}) {
      DisplayObject* o = ChoiceObject(vm, 0, part);
      ASSERT_NE(o, nullptr);
      // The items are not shown here: their back states come to the front with the load.
      ASSERT_TRUE(HoldsPicture(o->front)) << int{c.readMode};
      EXPECT_EQ(StoredWidth(*o->front.image), width) << int{c.readMode} << " part " << part;
    }
  }
}

// The file read with offsets of its own: the header fields, the thumbnail and the first records of
// the body where the layout puts them.
TEST_F(LocalSaveTest, TheFileHoldsEachFieldAtItsStoredOffset) {
  // The four bytes of the DI value all differ, so a wrong byte order cannot pass unnoticed.
  RunScript(
      "DI[0] = 0x01020304\nSetStr SI[0], \"si\"\nLoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\n"
      "Disp");
  {
    CountedLockHold draw(engine.drawLock);
    ASSERT_TRUE(SetObjRanges(engine.displayManager, 0, 1, 2, 3, 4, 7));
    SetDefaultKeyBindings(engine.input.interruptKeyTable);
    engine.msgWnd.speakerName = "Name";
    engine.msgWnd.pageText = "Page";
  }
  SaveSlot("layout.sav");
  const platform::Bytes f = SlotBytes("layout.sav");
  ASSERT_GT(f.size(), 1312u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 4)), "ldemo-game");
  // The identity takes ten characters from offset 4 on. The rest of its field, up to 264, must be
  // zero, so that no leftover memory gets into the file.
  for (std::size_t i = 4 + 10; i < 264; ++i) ASSERT_EQ(f[i], 0) << "identity byte " << i;
  EXPECT_EQ(f[264], 0) << "no comment";
  EXPECT_EQ(ReadLe16(f.data() + 524),
            LoadSaveTime(std::span<const std::uint8_t, 16>(f.data() + 524, 16)).year);
  // The 16 bytes of time at 524 end at 540, where the speaker name starts. That leaves 256 bytes
  // up to the page text at 796 and 512 more up to the thumbnail size at 1308.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 540)), "Name");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 796)), "Page");
  const std::uint32_t n = ReadLe32(f.data() + 1308);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 1312), 8), "RUVOCG00");
  // The thumbnail is a picture file of its own, with a second block of 40 bytes starting at 40.
  // Width and height lie 4 and 8 bytes into that block, hence 44 and 48.
  EXPECT_EQ(ReadLe32(f.data() + 1312 + 44), 16u) << "thumbnail width";
  EXPECT_EQ(ReadLe32(f.data() + 1312 + 48), 12u) << "thumbnail height";
  EXPECT_EQ(n, 40 + 40 + RowStride(16) * 12 + 4);

  // `at` walks the body in stored order and advances by the size of each part: 4 bytes for a DI
  // cell, 250 for an SI cell. A part that changes its size therefore shifts all the checks behind
  // it.
  std::size_t at = 1312 + n;
  EXPECT_EQ(ReadLe32(f.data() + at), 0x01020304u) << "DI[0]";
  at += 4 * testing::kFixtureCells;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + at)), "si") << "SI[0]";
  at += 250 * testing::kFixtureCells;
  const std::uint32_t ranges[] = {0, 1, 2, 3, 4, 7};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ReadLe32(f.data() + at + 4 * i), ranges[i]) << "range " << i;
  at += 24 + 7 + 4;  // the ranges, seven flags, skipLockCount
  // The key table has one byte for each key, indexed by the key number, so key 1 is the second
  // byte.
  EXPECT_EQ(f[at + 1], KEY_ACTION_DECIDE) << "the left button (key 1) decides";
}

TEST_F(LocalSaveTest, EveryBlockHasAName) {
  // A block needs both functions to make the round trip: what is written must also be read back,
  // or the reader of the following block would start at the wrong place.
  for (const LocalSaveBlock& block : LocalSaveBlocks()) {
    EXPECT_FALSE(block.name.empty());
    EXPECT_NE(block.write, nullptr) << block.name;
    EXPECT_NE(block.read, nullptr) << block.name;
  }
}

}  // namespace
}  // namespace ruvo

namespace ruvo {
namespace {

// The sample game's files (the fuzz targets' seeds) read back whole into a fresh game.
TEST(SampleSaveFiles, ReadBackWholeIntoAFreshGame) {
  tools::SampleSaveGame saved;
  const std::vector<std::uint8_t> local = tools::SampleLocalSave(saved);
  const std::vector<std::uint8_t> global = tools::SampleGlobalSave(saved);

  // Loading into a second game means that no value checked here can be left over from the game
  // that wrote the files.
  tools::SampleSaveGame loaded;
  ParsedLocalSave parsed;
  ASSERT_TRUE(ParseLocalSave(loaded.vm, local, parsed));
  ApplyLocalSave(loaded.vm, parsed);
  EXPECT_EQ(loaded.vm.variables.IntCells(VarArray::DI)[1], 12);
  EXPECT_TRUE(HoldsPicture(loaded.engine.displayManager.objArray[1].back));
  EXPECT_TRUE(IsDecodedSurface(loaded.engine.displayManager.cgbArray[0].image))
      << "a generated decoded picture keeps its form";

  // The global save is applied in one call that reports its outcome, on top of the local save
  // loaded above. It brings the DG cells, the voice volumes, the read flags and the masks of
  // chosen options.
  EXPECT_EQ(ApplyGlobalSave(loaded.vm, global).outcome, GlobalLoadOutcome::Loaded);
  EXPECT_EQ(loaded.vm.variables.IntCells(VarArray::DG)[0], 5);
  EXPECT_EQ(loaded.vm.koeVolumes[1], 50);
  EXPECT_EQ(loaded.vm.seenFiles[1].kidokuFlags[2], 1);
  EXPECT_EQ(loaded.vm.seenFiles[0].selKidokuMasks[0], 3u);
}

}  // namespace
}  // namespace ruvo
