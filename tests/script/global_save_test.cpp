// The global save: what it keeps and brings back, the files a first start or another game leaves,
// the read flags by place in the scenario list, and the stored layout by its offsets.
#include "script/save/global_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/little_endian.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/script_vm_fixture.h"

namespace ruvo {
namespace {

// Points the engine at a save folder inside the temporary one and sets up a game id, three voice
// characters and two scenario files. The tests save and load through script commands or by direct
// calls, then compare the engine's state or the file's raw bytes.
class GlobalSaveTest : public testing::ScriptVmFixture {
 protected:
  GlobalSaveTest() {
    std::filesystem::create_directories(temp / "save");
    engine.saveFolderPath = temp / "save";
    SystemConfig& config = engine.config.systemConfig;
    platform::CopyToField(config.gameId, sizeof config.gameId, "demo-game");
    // The counts from here on decide how long the stored file is, and the offset test adds them
    // up: three volumes, 2 + 3 read flags and one 32-bit selection mask.
    config.koeCharCount = 3;
    vm.koeVolumes.assign(3, 100);
    seen.kidokuFlags = {0, 0};
    seen.selKidokuMasks = {0};
    SeenFile& second = vm.seenFiles.emplace_back();
    second.seenNo = 2;
    second.kidokuFlags = {0, 0, 0};
  }
  std::int32_t& DG(std::size_t i) { return vm.variables.IntCells(VarArray::DG)[i]; }
  std::string_view SG(std::size_t i) { return CellText(vm.variables.StrCells(VarArray::SG)[i]); }
  // Runs one pass at a time until the position stands on the appended NOP, a two-byte instruction,
  // hence size - 2. Stopping there keeps the script from running off its end, which would be
  // reported in an error box. The limit of 100 passes ends the loop if a command stays waiting.
  void Run(std::string_view source) {
    LoadScript(std::string(source) + "\nNOP");
    for (int i = 0; i < 100 && Frame().ip != seen.size - 2; ++i) ScriptVmFixture::Run(1);
  }
};

TEST_F(GlobalSaveTest, ALoadBringsBackWhatTheSaveKept) {
  DG(2) = 42;
  SetCellText(vm.variables.StrCells(VarArray::SG)[1], "global");
  vm.msgWnd.textSpeed = 30;
  vm.msgWnd.txtChangeFade = 1;
  vm.msgWnd.txtKidokuSpeed = 1;
  vm.koeStopOnPageEnd = 1;
  vm.koeVolumes = {10, 20, 30};
  engine.resources.changeSelectTable[4] = 7;
  engine.input.skipReadOnly = true;
  engine.presentation.minFrameIntervalMs = 33;
  vm.seenFiles[1].kidokuFlags = {1, 0, 1};
  // The highest and the lowest bit are set, so a mask cut at either end would show.
  seen.selKidokuMasks = {0x80000001u};
  Run("GlobalSave \"global.sav\"");

  // Each saved value is overwritten with a different one, so a match after the load can only come
  // from the file.
  DG(2) = 0;
  SetCellText(vm.variables.StrCells(VarArray::SG)[1], "");
  vm.msgWnd.textSpeed = 0;
  vm.msgWnd.txtChangeFade = 0;
  vm.msgWnd.txtKidokuSpeed = 0;
  vm.koeStopOnPageEnd = 0;
  vm.koeVolumes = {100, 100, 100};
  engine.resources.changeSelectTable[4] = 0;
  engine.input.skipReadOnly = false;
  engine.presentation.minFrameIntervalMs = 16;
  // This differs from the setting in force at the save, so a load that applied the stored
  // presenter byte would show.
  engine.presentation.useDirectX = kDirectXOff;
  vm.seenFiles[1].kidokuFlags = {0, 0, 0};
  seen.selKidokuMasks = {0};
  // The -5 is a marker: a load that applies the file replaces it with the stretch setting, and one
  // that doesn't leaves it standing.
  Run("DI[0] = -5\nGlobalLoad \"global.sav\", DI[0]");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];

  EXPECT_EQ(DG(2), 42);
  EXPECT_EQ(SG(1), "global");
  EXPECT_EQ(vm.msgWnd.textSpeed, 30u);
  EXPECT_EQ(vm.msgWnd.txtChangeFade, 1);
  EXPECT_EQ(vm.msgWnd.txtKidokuSpeed, 1);
  EXPECT_EQ(vm.koeStopOnPageEnd, 1);
  EXPECT_EQ(vm.koeVolumes, (std::vector<std::uint8_t>{10, 20, 30}));
  EXPECT_EQ(engine.resources.changeSelectTable[4], 7);
  EXPECT_TRUE(engine.input.skipReadOnly);
  EXPECT_EQ(engine.presentation.minFrameIntervalMs, 33u);
  EXPECT_EQ(engine.presentation.useDirectX, kDirectXOff) << "the load never changes the presenter";
  EXPECT_EQ(vm.seenFiles[1].kidokuFlags, (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(seen.selKidokuMasks, (std::vector<std::uint32_t>{0x80000001u}));
  EXPECT_EQ(DI(0), engine.presenter.stretchScreen.load())
      << "saved with the accelerated presenter: its stretch setting";
}

TEST_F(GlobalSaveTest, NoFileOrADirectXSettingFileChangesNothing) {
  // A single byte is the length of the first field alone, the DirectX setting at offset 0, so
  // nothing follows it to load.
  ASSERT_TRUE(platform::WriteFileAtomically(temp / "save" / "dx.dat", platform::Bytes{1}));
  DG(0) = 3;
  Run("DI[0] = -5\nGlobalLoad \"none.sav\", DI[0]\nGlobalLoad \"dx.dat\", DI[0]");
  EXPECT_TRUE(ErrorBoxes().empty());
  EXPECT_EQ(DI(0), -5);
  EXPECT_EQ(DG(0), 3);
}

TEST_F(GlobalSaveTest, AnotherGamesFileAppliesOnlyTheSettingsBeforeItsIdentity) {
  engine.presentation.minFrameIntervalMs = 40;
  Run("GlobalSave \"other.sav\"");
  platform::Bytes file = platform::ReadWholeFile(temp / "save" / "other.sav").value();
  // The identity starts at offset 24 with a "g", so byte 25 is the first letter of the game id,
  // and flipping its lowest bit turns "d" into "e". The frame interval at offset 1 lies before it
  // and is still applied; DG at offset 284 lies behind it and is not.
  file[25] ^= 1;
  ASSERT_TRUE(platform::WriteFileAtomically(temp / "save" / "other.sav", file));
  engine.presentation.minFrameIntervalMs = 16;
  DG(0) = 3;
  Run("DI[0] = -5\nGlobalLoad \"other.sav\", DI[0]");
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"グローバルデータのロードに失敗しました"});
  EXPECT_EQ(engine.presentation.minFrameIntervalMs, 40u);
  EXPECT_EQ(DG(0), 3);
  EXPECT_EQ(DI(0), -5);
}

TEST_F(GlobalSaveTest, ReadFlagsFollowThePlaceInTheListNotTheSeenNumber) {
  // With Seen 1's flags the file holds 0,0 then 1,1,0. The longer list below takes them in sizes
  // 2, 2 and 3, so the ones land in the second place, now Seen 1.
  vm.seenFiles[1].kidokuFlags = {1, 1, 0};
  Run("GlobalSave \"global.sav\"");
  // A scenario file added in front: the flags land one file further up.
  SeenFile added;
  added.seenNo = 0;
  added.kidokuFlags = {0, 0};
  vm.seenFiles.insert(vm.seenFiles.begin(), std::move(added));
  // Without this, Seen 2 would still carry its own 1,1 in the third place and hide where the load
  // wrote.
  for (auto& s : vm.seenFiles) std::fill(s.kidokuFlags.begin(), s.kidokuFlags.end(), 0);
  ASSERT_EQ(LoadGlobalData(vm, temp / "save" / "global.sav").outcome, GlobalLoadOutcome::Loaded);
  EXPECT_EQ(vm.seenFiles[0].kidokuFlags, (std::vector<std::uint8_t>{0, 0})) << "Seen 1's flags";
  EXPECT_EQ(vm.seenFiles[1].kidokuFlags, (std::vector<std::uint8_t>{1, 1})) << "Seen 2's first two";
  EXPECT_EQ(vm.seenFiles[2].kidokuFlags, (std::vector<std::uint8_t>{0, 0, 0}))
      << "past the flags the file holds masks; nothing past its end";
}

TEST_F(GlobalSaveTest, TheFileHoldsEachFieldAtItsStoredOffset) {
  engine.presentation.useDirectX = kDirectXOff;
  // Four different bytes, so a wrong byte order can't pass.
  engine.presentation.minFrameIntervalMs = 0x11223344;
  engine.presentation.effectStepMs = 5;
  engine.clockSource.settings.gameSpeedLevel = 2;
  engine.displayModeSwitcher.modeState = 3;
  DG(0) = -2;
  vm.koeVolumes = {7, 8, 9};
  const std::vector<std::uint8_t> f = BuildGlobalSave(vm);
  EXPECT_EQ(f[0], kDirectXOff);
  EXPECT_EQ(ReadLe32(f.data() + 1), 0x11223344u);
  EXPECT_EQ(ReadLe32(f.data() + 5), 5u);
  EXPECT_EQ(ReadLe32(f.data() + 16), 2u) << "game speed";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 24)), "gdemo-game");
  EXPECT_EQ(static_cast<std::int32_t>(ReadLe32(f.data() + 284)), -2) << "DG[0]";
  // DG takes four bytes a cell from offset 284 and SG 250 bytes a cell right behind it; the fields
  // after them move with the fixture's cell count.
  const std::size_t afterSg = 284 + 4 * testing::kFixtureCells + 250 * testing::kFixtureCells;
  EXPECT_EQ(f[afterSg + 1], 3) << "software presenter: the display mode's state";
  const std::size_t volumes = afterSg + 13;
  EXPECT_EQ(f[volumes], 7);
  EXPECT_EQ(f[volumes + 2], 9);
  EXPECT_EQ(f.size(), volumes + 3 + 10 + (2 + 3) + 4 * 1) << "table, flags, one mask";
}

}  // namespace
}  // namespace ruvo
