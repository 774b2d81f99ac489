/*
 * Runs the layer-swap commands on one loaded picture, first while skipping, where the end state is
 * applied within the command, and then normally, where a worker is armed instead. The checks cover
 * the stored end values, the rectangle and the size of the newly rendered picture.
 */
#include <gtest/gtest.h>

#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using LayerSwapCommandsTest = testing::PictureCommandFixture;

// While process 0 skips, each form takes its end values at once; the 8 x 4 "wide.cg" is rendered
// again from its file.
TEST_F(LayerSwapCommandsTest, WhileSkippingTheEndIsAppliedAtOnce) {
  // Sizes below 1 become 1 in the first two forms: -5 by 2 is stored as 1 by 2. The 90 turns the 8
  // x 4 picture into 4 x 8. The last form keeps 0 and -2 as given and marks the change.
  const struct {
    const char* line;
    int w, h;
    platform::Rect dest;
    int pictureW, pictureH;
    std::uint16_t changed;
  } cases[] = {
      {"EffectLS_Trans 0, 100, 1, 1, 0, 2, 0, 2, 0", 1, 2, {0, 0, 8, 4}, 8, 4, 0},
      {"EffectLS_Trans 0, 100, 1, 1, -5, 2, 90, 2, 0", 1, 2, {0, 0, 8, 4}, 4, 8, 0},
      {"EffectLS_TransReSize 0, 100, 5, 6, 4, 2, 0, 2, 0", 4, 2, {5, 6, 9, 8}, 4, 2, 0},
      {"EffectLS_TransReSize 0, 100, 5, 6, 0, 0, 0, 2, 0", 1, 1, {5, 6, 6, 7}, 1, 1, 0},
      {"EffectLS_AniMoveTrans 0, 100, 1, 1, 0, -2, 0, 2, 0", 0, -2, {0, 0, 8, 4}, 8, 4, 1},
  };
  for (const auto& c : cases) {
    // Loads afresh for each case, and sets the stop whose survival is checked below.
    RunScript("LoadOBJ 0, \"wide.cg\"\nStopEffectLS 0");
    engine.input.skipActive = 1;
    RunScript(c.line);
    engine.input.skipActive = 0;
    const ObjState& s = Obj(0).back;
    EXPECT_EQ(s.transformSrcW, c.w) << c.line;
    EXPECT_EQ(s.transformSrcH, c.h) << c.line;
    EXPECT_EQ(s.destRect, c.dest) << c.line;
    EXPECT_EQ(s.imageLink, kOwnChangedPicture) << c.line;
    EXPECT_EQ(s.transformChanged, c.changed) << c.line;
    ASSERT_TRUE(HoldsPicture(s)) << c.line;
    EXPECT_EQ(StoredWidth(*s.image), c.pictureW) << c.line;
    EXPECT_EQ(StoredHeight(*s.image), c.pictureH) << c.line;
  }
  EXPECT_EQ(engine.displayManager.frame.armedWorkerCount.load(), 0) << "no worker started";
  EXPECT_EQ(Obj(0).effect.layerSwapStop, 1) << "only a started layer swap clears the stop";
  RunScript("EffectLS_Trans 0, 100, 1, 1, 4, 2, 0, 2, 0");
  EXPECT_EQ(Obj(0).effect.layerSwapStop, 0);
  EXPECT_EQ(engine.displayManager.frame.armedWorkerCount.load(), 1);
  RunScript("StopEffectLS 9\nEffectLS_Trans 9, 1, 1, 1, 1, 1, 1, 1, 1");
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"指定レイヤー番号「9」が範囲外です",
                                                    "指定レイヤー番号「9」が範囲外です"}));
}

}  // namespace
}  // namespace ruvo
