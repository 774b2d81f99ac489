#include <gtest/gtest.h>

#include "script/picture_command_fixture.h"
#include "support/file_text.h"

namespace ruvo {
namespace {

class PictureCommandErrorsTest : public testing::PictureCommandFixture {
 protected:
  // Object 0 and buffer 0 hold a packed picture, object 1 and buffer 1 a decoded one; both objects
  // are shown.
  PictureCommandErrorsTest() {
    RunScript(
        "LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nLoadOBJ 1, \"wide.cg\"\nShowOBJ 1, 1\n"
        "LoadCGB 0, \"red.cg\"\nLoadCGB 1, \"wide.cg\"\nDisp");
  }
};

TEST_F(PictureCommandErrorsTest, BadNumbersAndUnsuitableSourcesAreReportedAndChangeNothing) {
  const ErrorCase cases[] = {
      {"LoadOBJ 8, \"red.cg\"", "指定レイヤー番号「8」が範囲外です"},
      {"LoadOBJ 65544, \"red.cg\"", "指定レイヤー番号「8」が範囲外です"},
      {"ShowOBJ 9, 0", "指定レイヤー番号「9」が範囲外です"},
      {"ReleaseOBJ 8", "指定レイヤー番号「8」が範囲外です"},
      {"CGBLink 2, 8", "指定ＣＧバッファ番号「8」が範囲外です"},
      {"LoadCGB 8, \"red.cg\"", "指定ＣＧバッファ番号「8」が範囲外です"},
      {"ReleaseCGBRange 0, 8", "指定ＣＧバッファ番号「8」が範囲外です"},
      {"CGBLink 2, 5", "ＣＧバッファ「No.5」空のバッファを参照しました"},
      {"CGBCopy 2, 5", "ＣＧバッファ「No.5」空のバッファを参照しました"},
      {"CGBCopyToCGB 2, 5", "ＣＧバッファ「No.5」空のバッファを参照しました"},
      {"CGBCopyTrans 2, 0, 4, 4, 0, 0, 4, 4, 0, 2",
       "ＣＧバッファ「No.0」空のバッファ又は対応していない形式データを参照しました"},
      {"CGBCopyToCGB 2, 0, 4, 4, 0, 0, 4, 4, 0, 2",
       "ＣＧバッファ「No.0」空のバッファ又は対応していない形式データを参照しました"},
      {"OBJCopyToCGB 2, 0, 4, 4, 0, 0, 4, 4, 0, 2",
       "空のオブジェクト又は対応していない形式データを参照しました　『No:0』"},
      {"OBJTransCopy 2, 0, 4, 4, 0, 0, 4, 4, 0, 2",
       "空のオブジェクト又は対応していない形式データを参照しました　『No:0』"},
      {"OBJTransCopy 2, 1, 0, 4, 0, 0, 4, 4, 0, 2",
       "出力サイズ「0×4」が範囲外です　『OBJTransCopy』"},
      {"CGBCopyTrans 2, 1, 4, 20000, 0, 0, 4, 4, 0, 2",
       "出力サイズ「4×20000」が範囲外です　『CGBCopyTrans』"},
      {"LoadOBJTrans 2, \"wide.cg\", 4, 4, 4, 0, 4, 4, 0, 2",
       "元画像の範囲「4,0-4,4」が範囲外です　『LoadOBJTrans』"},
      {"LoadOBJTrans 2, \"wide.cg\", 12000, 12000, 0, 0, 4, 4, 45, 2",
       "出力サイズ「12000×12000」が範囲外です　『LoadOBJTrans』"},
      {"GetObjRect 8, DI[0], DI[1], DI[2], DI[3]", "指定レイヤー番号「8」が範囲外です"},
      {"GetShowOBJ 8, DI[0]", "指定レイヤー番号「8」が範囲外です"},
  };
  ExpectErrors(cases);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending))
      << "no object was changed";
  EXPECT_TRUE(HoldsPicture(Obj(0).front));
  EXPECT_EQ(Obj(0).visibleRequested, 1);
  EXPECT_FALSE(HoldsPicture(Obj(2).front) || HoldsPicture(Obj(2).back));
  for (int n : {0, 1}) EXPECT_TRUE(IsLoaded(Cgb(n).image)) << n;
  EXPECT_FALSE(IsLoaded(Cgb(2).image));
}

TEST_F(PictureCommandErrorsTest, AnUnreadableFileEmptiesTheChosenStateAndNamesTheFile) {
  testing::WriteText(temp / "cg" / "broken.cg", "RUVOCG00 not a picture");
  RunScript("LoadOBJ 2, \"missing.cg\"\nLoadOBJTrans 0, \"broken.cg\", 4, 4, 0, 0, 4, 4, 0, 2");
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{"画像ファイルが読み込めません　『missing.cg』",
                                      "画像ファイルが読み込めません　『broken.cg』"}));
  EXPECT_FALSE(HoldsPicture(Obj(2).back));
  EXPECT_FALSE(HoldsPicture(Obj(0).back));
  EXPECT_TRUE(HoldsPicture(Obj(0).front)) << "the shown picture stays until the commit";
}

}  // namespace
}  // namespace ruvo
