/*
 * Checks what the picture commands do with bad numbers, empty or unsuitable sources, impossible
 * sizes and unreadable files. Scripts are run on a prepared scene, then the error boxes are
 * compared and the objects and buffers examined for unwanted changes. Some failures give a message
 * and others are silent, and the tests hold the commands to that difference. Object 2 and buffer 2
 * start empty and serve as the usual targets.
 */
#include <gtest/gtest.h>

#include "script/picture_command_fixture.h"
#include "support/file_text.h"

namespace ruvo {
namespace {

// The two storage forms matter because the rendering commands refuse a packed source. Number 0
// therefore serves as the unsuitable source in the error rows, and number 1 as the good source
// when the size is what fails.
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
  // Object numbers count by their low 16 bits, so 65544 is reported as 8. The plain copies name
  // buffer 5 as empty, while the rendering forms give packed buffer 0 or object 0 a message that
  // also covers an unsupported format.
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
      {"GetShowOBJ 8, DI[0]", "指定レイヤー番号「8」が範囲外です"},
  };
  ExpectErrors(cases);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending))
      << "no object was changed";
  EXPECT_TRUE(HoldsPicture(Obj(0).front));
  EXPECT_EQ(Obj(0).visibleRequested, 1);
  // Object 2 and buffer 2 were the targets of the refused copies and must still be empty.
  EXPECT_FALSE(HoldsPicture(Obj(2).front) || HoldsPicture(Obj(2).back));
  for (int n : {0, 1}) EXPECT_TRUE(IsLoaded(Cgb(n).image)) << n;
  EXPECT_FALSE(IsLoaded(Cgb(2).image));
}

// The four read-backs report no range error: an object outside the scene reads nothing.
TEST_F(PictureCommandErrorsTest, ReadBacksOfAnObjectOutsideTheSceneLeaveTheVariables) {
  SetSI(0, "kept");
  // 65535 and 65544 are tried beside 8, so large numbers must be refused as well and not wrap
  // round to an object of the scene.
  for (const char* line :
       {"GetObjRect 8, DI[0], DI[1], DI[2], DI[3]", "GetObjRect 65535, DI[0], DI[1], DI[2], DI[3]",
        "GetObjSize 8, DI[0], DI[1]", "GetObjFileName 8, SI[0]", "GetObjFileNameEx 65544, SI[0]"}) {
    for (int i = 0; i < 4; ++i) DI(i) = -5;
    RunScript(line);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DI(i), -5) << line;
    EXPECT_EQ(SI(0), "kept") << line;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
  // A valid object is read last, to show that the variables stayed unchanged because of the
  // numbers and not because the read-backs do nothing.
  RunScript("GetObjSize 1, DI[0], DI[1]");
  EXPECT_EQ(DI(0), 8) << "an object of the scene still reads";
  EXPECT_EQ(DI(1), 4);
}

// A rendering whose source rectangle or output size has a side of 0 or below, or is larger than
// any picture, fails as a failed transform does: silently, the target left without a picture.
TEST_F(PictureCommandErrorsTest, AnUnrenderableSizeLeavesTheTargetEmptyWithoutAMessage) {
  // After target and source come the output size, then left, top, right and bottom of the source,
  // then the angle. "2, 0, 1, 4" has a width of 1 - 2 = -1. A 12000 x 12000 output turned by 45
  // degrees needs about 16971 on a side. From -2147483647 to 2147483647 the width exceeds a signed
  // 32-bit number.
  const struct {
    const char* line;
    bool intoBuffer;  // the target is CG buffer 2, else object 2
  } cases[] = {
      {"OBJTransCopy 2, 1, 0, 4, 0, 0, 4, 4, 0, 2", false},
      {"OBJTransCopy 2, 1, 4, -4, 0, 0, 4, 4, 0, 2", false},
      {"CGBCopyTrans 2, 1, 4, 20000, 0, 0, 4, 4, 0, 2", false},
      {"LoadOBJTrans 2, \"wide.cg\", 4, 4, 4, 0, 4, 4, 0, 2", false},
      {"LoadOBJTrans 2, \"wide.cg\", 4, 4, 0, 4, 4, 0, 0, 2", false},
      {"LoadOBJTrans 2, \"wide.cg\", 12000, 12000, 0, 0, 4, 4, 45, 2", false},
      {"LoadOBJTrans 2, \"wide.cg\", 4, 4, -2147483647, 0, 2147483647, 4, 0, 2", false},
      {"OBJCopyToCGB 2, 1, 0, 0, 0, 0, 4, 4, 0, 2", true},
      {"OBJCopyToCGB 2, 1, 4, 4, 2, 0, 1, 4, 0, 2", true},
      {"CGBCopyToCGB 2, 1, 4, 4, 0, 0, 4, 0, 0, 2", true},
      {"CGBCopyToCGB 2, 1, 40000, 4, 0, 0, 4, 4, 0, 2", true},
  };
  for (const auto& c : cases) {
    // Each line starts from a target that holds a picture.
    RunScript("LoadOBJ 2, \"red.cg\"\nLoadCGB 2, \"red.cg\"");
    // The target was filled just before, so finding it empty means that the failed command removed
    // the old picture.
    RunScript(c.line);
    if (c.intoBuffer) {
      EXPECT_FALSE(IsLoaded(Cgb(2).image)) << c.line;
    } else {
      EXPECT_FALSE(HoldsPicture(Obj(2).front) || HoldsPicture(Obj(2).back)) << c.line;
    }
  }
  EXPECT_TRUE(ErrorBoxes().empty());
  EXPECT_TRUE(HoldsPicture(Obj(1).front)) << "the sources stay";
  EXPECT_TRUE(IsLoaded(Cgb(1).image));
}

TEST_F(PictureCommandErrorsTest, AnUnreadableFileEmptiesTheChosenStateAndNamesTheFile) {
  // This file exists but does not hold a usable picture, whereas "missing.cg" is not there at all;
  // both end in the same message.
  testing::WriteText(temp / "cg" / "broken.cg", "RUVOCG00 not a picture");
  RunScript("LoadOBJ 2, \"missing.cg\"\nLoadOBJTrans 0, \"broken.cg\", 4, 4, 0, 0, 4, 4, 0, 2");
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{"画像ファイルが読み込めません　『missing.cg』",
                                      "画像ファイルが読み込めません　『broken.cg』"}));
  EXPECT_FALSE(HoldsPicture(Obj(2).back));
  // The failed load has emptied the back. No Disp has run since, so the front of object 0 is not
  // affected.
  EXPECT_FALSE(HoldsPicture(Obj(0).back));
  EXPECT_TRUE(HoldsPicture(Obj(0).front)) << "the shown picture stays until the commit";
}

}  // namespace
}  // namespace ruvo
