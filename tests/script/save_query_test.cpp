// The save header queries over slots written by the local save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/font_manager.h"
#include "graphics/surface_helpers.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/picture_command_fixture.h"
#include "script/save/local_save.h"

namespace ruvo {
namespace {

// Every test starts from a committed scene on object 0 and a 16 x 12 snapshot made from it: Disp
// has to come before LocalSaveCreate, as it commits the picture that ShowOBJ shows.
class SaveQueryTest : public testing::PictureCommandFixture {
 protected:
  SaveQueryTest() {
    PrepareLocalSaves().seenNo = 1;
    RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp\nLocalSaveCreate 16, 12");
  }
};

TEST_F(SaveQueryTest, CommentsAndTimesOfSnapshotAndSlots) {
  // SI[0] and DI[0] are set to "old" and -1 first, so the empty comment and the zero read later
  // must have been written by the queries and are not just unset variables.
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
  // The next script reuses DI[0] to DI[7] for its results, so the stamped year and month are
  // copied out before it runs.
  const std::int32_t year = DI(6), month = DI(7);

  RunScript(
      "GetSaveTime \"slot.sav\", DI[0], DI[1], DI[2], DI[3], DI[4], DI[5]\n"
      "GetSaveHeadAll \"slot.sav\", SI[2], DI[6], DI[7], DI[2], DI[3], DI[4], DI[5], 3");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  EXPECT_EQ(DI(0), year);
  EXPECT_EQ(DI(1), month);
  EXPECT_EQ(DI(6), year);
  EXPECT_EQ(SI(2), "Chapter one");
  // The last operand of GetSaveHeadAll, 3, names the object that receives the thumbnail, at the
  // size the fixture gave LocalSaveCreate.
  ASSERT_TRUE(HoldsPicture(Obj(3).back));
  EXPECT_EQ(StoredWidth(*Obj(3).back.image), 16);
  EXPECT_EQ(StoredHeight(*Obj(3).back.image), 12);
  EXPECT_EQ(Obj(3).back.imageLink, kOwnChangedPicture);
  EXPECT_EQ(Obj(3).back.destRect, (Rect{0, 0, 16, 12}));
}

// LocalSave follows without another LocalSaveCreate, so the slot and the snapshot share one
// thumbnail, which GetSaveBuffCG and GetSaveCG read into objects 1 and 2.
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
  // Going from 64 x 48 to 16 x 12 divides by four, so the 8 x 8 picture covers 2 x 2 thumbnail
  // pixels and pixel (0, 0) lies wholly inside it; byte 2 is red and byte 0 blue.
  EXPECT_GT(corner[2], 128);
  EXPECT_LT(corner[0], 64);
}

TEST_F(SaveQueryTest, ExistenceAndFailuresLeaveTheVariables) {
  platform::Bytes foreign = platform::ReadWholeFile(temp / "save" / "Save.$$$").value();
  // One flipped bit is the only difference from the snapshot, and it is enough for the commands
  // below to refuse the file.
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
  // SaveFileChk answers 0 for a path with parent folders just as for a missing name, and neither
  // adds an error box below.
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

// The plain text object's operands after the object number, without the text: 48 x 20, no line
// breaking, white text of a 16-pixel font without shadow.
constexpr std::string_view kTextOperands =
    "48, 20, 0, 255, 255, 255, 16, 0, 400, 0, 0, 0, 0, 0, 0, \"IPAGothic\"";

// The slot's name and page text are drawn as TextOBJ draws them, the page text on one line; what
// does not fit is left out without a message.
TEST_F(SaveQueryTest, TheSlotsNameAndTextAreDrawnIntoObjects) {
  // The family name is compared because a font request may be met by a substitute when the asked
  // one is not installed.
  const auto font = CreateTextFont(16, 0, 400, "IPAGothic");
  if (font == nullptr || font->FamilyName() != "IPAGothic") {
    GTEST_SKIP() << "IPAGothic (fonts-ipafont-gothic) is not installed";
  }
  engine.msgWnd.speakerName = "Ann";
  engine.msgWnd.pageText = "AB\\RCD";
  // The fixture's snapshot was taken before these texts were set, so each slot needs a new
  // LocalSaveCreate ahead of its LocalSave.
  RunScript("LocalSaveCreate 16, 12\nLocalSave \"text.sav\"");
  engine.msgWnd.pageText = "ABCDEFGHIJKLM";
  RunScript("LocalSaveCreate 16, 12\nLocalSave \"long.sav\"");
  // "表R": a double-byte character whose second byte is a backslash, then "R": no line break.
  engine.msgWnd.pageText = "\x95\x5CR";
  RunScript("LocalSaveCreate 16, 12\nLocalSave \"kanji.sav\"");
  const std::string ops(kTextOperands);
  RunScript("GetSaveTextNameOBJ \"text.sav\", 1, " + ops + "\nGetSaveTextOBJ \"text.sav\", 2, " +
            ops + "\nGetSaveTextOBJ \"long.sav\", 3, " + ops + "\nTextOBJ 4, " + ops +
            ", \"Ann\"\nTextOBJ 5, " + ops + ", \"ABCD\"\nGetSaveTextOBJ \"kanji.sav\", 7, " + ops +
            "\nTextOBJ 0, " + ops + ", \"表R\"");
  ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes()[0];
  // Each pair is a text read from a slot and the same text given to TextOBJ: the page text AB\RCD
  // must match ABCD, as the line break mark is dropped.
  for (const auto& [drawn, expected] : {std::pair{1, 4}, std::pair{2, 5}, std::pair{7, 0}}) {
    ASSERT_TRUE(HoldsPicture(Obj(drawn).back)) << drawn;
    ASSERT_TRUE(HoldsPicture(Obj(expected).back)) << expected;
    EXPECT_EQ(testing::PictureOf(*Obj(drawn).back.image),
              testing::PictureOf(*Obj(expected).back.image))
        << "object " << drawn;
    EXPECT_EQ(Obj(drawn).back.imageLink, kOwnChangedPicture);
    EXPECT_EQ(Obj(drawn).back.destRect, (Rect{0, 0, 48, 20}));
  }
  ASSERT_TRUE(HoldsPicture(Obj(3).back));
  // Thirteen letters do not fit; the picture keeps the 48 pixels of the operands instead of
  // growing.
  EXPECT_EQ(StoredWidth(*Obj(3).back.image), 48);

  // A missing slot and an object past the objects draw nothing.
  RunScript("GetSaveTextOBJ \"none.sav\", 6, " + ops + "\nGetSaveTextNameOBJ \"text.sav\", 9999, " +
            ops);
  EXPECT_FALSE(HoldsPicture(Obj(6).back));
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{
                              "ローカルセーブデータのテキスト読み込みに失敗しました",
                              "指定レイヤー番号「9999」が範囲外です",
                          }));
}

}  // namespace
}  // namespace ruvo
