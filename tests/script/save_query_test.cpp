// The save header queries over slots written by the local save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "script/picture_command_fixture.h"
#include "script/save/local_save.h"

namespace ruvo {
namespace {

class SaveQueryTest : public testing::PictureCommandFixture {
 protected:
  SaveQueryTest() {
    std::filesystem::create_directories(temp / "save");
    engine.saveFolderPath = temp / "save";
    platform::CopyToField(engine.config.systemConfig.gameId,
                          sizeof engine.config.systemConfig.gameId, "demo-game");
    auto caller = std::make_unique<ScriptFrame>();
    caller->seenNo = 1;
    vm.slots[0].callStack.push_back({std::move(caller), CallKind::Ordinary});
    RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp\nLocalSaveCreate 16, 12");
  }
};

TEST_F(SaveQueryTest, CommentsAndTimesOfSnapshotAndSlots) {
  RunScript(
      "SetStr SI[0], \"old\"\nDI[0] = -1\n"
      "GetSaveComment \"Save.$$$\", SI[0]\n"
      "GetSaveTime \"Save.$$$\", DI[0], DI[1], DI[2], DI[3], DI[4], DI[5]\n"
      "LocalSaveEx \"slot.sav\", DI[6], DI[7], DI[2], DI[3], DI[4], DI[5]\n"
      "SetSaveComment \"slot.sav\", \"Chapter one\"\n"
      "GetSaveComment \"slot.sav\", SI[1]");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(SI(0), "") << "a new snapshot has no comment";
  EXPECT_EQ(DI(0), 0) << "nor a time";
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(SI(1), "Chapter one");
  EXPECT_GE(DI(6), 2026) << "LocalSaveEx gives the year it stamped";
  const std::int32_t year = DI(6), month = DI(7);

  RunScript(
      "GetSaveTime \"slot.sav\", DI[0], DI[1], DI[2], DI[3], DI[4], DI[5]\n"
      "GetSaveHeadAll \"slot.sav\", SI[2], DI[6], DI[7], DI[2], DI[3], DI[4], DI[5], 3");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(DI(0), year);
  EXPECT_EQ(DI(1), month);
  EXPECT_EQ(DI(6), year);
  EXPECT_EQ(SI(2), "Chapter one");
  ASSERT_TRUE(HoldsPicture(Obj(3).back));
  EXPECT_EQ(StoredWidth(*Obj(3).back.image), 16);
  EXPECT_EQ(StoredHeight(*Obj(3).back.image), 12);
  EXPECT_EQ(Obj(3).back.imageLink, kOwnChangedPicture);
  EXPECT_EQ(Obj(3).back.destRect, (Rect{0, 0, 16, 12}));
}

TEST_F(SaveQueryTest, ThumbnailsOfTheSnapshotAndOfASlotAreTheSame) {
  RunScript("LocalSave \"slot.sav\"\nGetSaveBuffCG 1\nGetSaveCG \"slot.sav\", 2");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  ASSERT_TRUE(HoldsPicture(Obj(1).back));
  ASSERT_TRUE(HoldsPicture(Obj(2).back));
  const ImageSurface& a = *Obj(1).back.image;
  const ImageSurface& b = *Obj(2).back.image;
  ASSERT_EQ(a.blockSize, b.blockSize);
  EXPECT_EQ(std::memcmp(a.block.get(), b.block.get(), a.blockSize), 0);
  // The scene's red picture covers the top-left 8 x 8 of 64 x 48: the thumbnail's corner is red.
  const std::uint8_t* corner = GetPixelAddress(a, 0, 0);
  EXPECT_GT(corner[2], 128);
  EXPECT_LT(corner[0], 64);
}

TEST_F(SaveQueryTest, ExistenceAndFailuresLeaveTheVariables) {
  platform::Bytes foreign = platform::ReadWholeFile(temp / "save" / "Save.$$$").value();
  foreign[5] ^= 1;
  ASSERT_TRUE(platform::WriteFileAtomically(temp / "save" / "other.sav", foreign));
  RunScript(
      "SaveFileChk \"Save.$$$\", DI[0]\nSaveFileChk \"none.sav\", DI[1]\n"
      "SaveFileChk \"..\\\\..\\\\x\", DI[2]\n"
      "SetStr SI[0], \"kept\"\nDI[3] = 7\n"
      "GetSaveComment \"other.sav\", SI[0]\n"
      "GetSaveTime \"none.sav\", DI[3], DI[3], DI[3], DI[3], DI[3], DI[3]\n"
      "SetSaveComment \"other.sav\", \"x\"\nGetSaveCG \"none.sav\", 9");
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), 0);
  EXPECT_EQ(DI(2), 0);
  EXPECT_EQ(SI(0), "kept");
  EXPECT_EQ(DI(3), 7);
  EXPECT_EQ(platform::ReadWholeFile(temp / "save" / "other.sav").value(), foreign)
      << "a foreign file is not written";
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{
                              "ローカルセーブデータのコメント読み込みに失敗しました",
                              "ローカルセーブデータのセーブ時間読み込みに失敗しました",
                              "ローカルセーブデータのコメント設定に失敗しました",
                              "ローカルセーブデータのサムネイル読み込みに失敗しました",
                          }));
}

}  // namespace
}  // namespace ruvo
