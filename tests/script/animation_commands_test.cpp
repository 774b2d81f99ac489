// The animation commands through assembled scripts, on a scene whose paint thread composes every
// frame asked for. The animations run on the real clock: their frames last either far longer than
// a test or a few milliseconds, so that waiting for their end is short.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/field_text.h"
#include "common/archive_writer.h"
#include "common/frame_pack_writer.h"
#include "graphics/effect_worker.h"
#include "graphics/frame_cycle.h"
#include "graphics/surface_helpers.h"
#include "platform/codepage.h"
#include "script/picture_command_fixture.h"
#include "script/resource_files.h"
#include "support/file_text.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::kBlue;
using testing::kRed;

constexpr Bgr kGreen{0, 255, 0};
constexpr Bgr kWhite{255, 255, 255};

// Sets up the animation folder with a quick and a slow pack and runs a ticker thread that keeps
// asking for frames. The tests run script lines and then look at the object's state, either at
// once or through Eventually when an animation thread has to act first.
class AnimationCommandsTest : public testing::PictureCommandFixture {
 protected:
  AnimationCommandsTest() {
    std::filesystem::create_directories(temp / "ani");
    platform::CopyToField(engine.config.systemConfig.aniFolder,
                          sizeof engine.config.systemConfig.aniFolder, "ani");
    StartScaledClock(engine.effectClock);
    // Green joins the red and blue pictures that the scripts load by name, so that each of three
    // patterns or frames has its own colour.
    WriteCg00("green.cg", testing::Solid(8, 8, kGreen));
    // Quick: red, blue, green, 5 ms each. Slow: the same, each frame for ten minutes.
    WritePack("quick.pak", {{kRed, 5}, {kBlue, 5}, {kGreen, 5}});
    WritePack("slow.pak", {{kRed, 600000}, {kBlue, 600000}, {kGreen, 600000}});
    // The frame tick: what the animation threads change is composed.
    ticker_ = std::thread([this] {
      // Without these requests a frame changed by an animation thread would wait for the next Disp
      // of a script.
      while (!stopTicking_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RequestFrameForWorkers(engine.displayManager);
      }
    });
  }
  // The ticker is joined first, so that it asks for no more frames while the workers are being
  // stopped. A thread still joinable at its destruction would end the program.
  ~AnimationCommandsTest() override {
    stopTicking_ = true;
    ticker_.join();
    StopEffectWorkers(engine.displayManager);
  }

  struct PackFrame {
    Bgr colour;
    std::uint32_t durationMs;
  };
  // Each frame becomes an 8 x 8 picture of one colour, so a single pixel tells which frame is
  // shown.
  static tools::Bytes Pack(const std::vector<PackFrame>& frames, std::uint32_t loopFrame = 0) {
    std::vector<tools::PackFrame> packed;
    for (const PackFrame& f : frames)
      packed.push_back({testing::EncodeCg00(testing::Solid(8, 8, f.colour)), f.durationMs});
    return tools::EncodeFramePack(packed, loopFrame);
  }
  void WritePack(const std::string& name, const std::vector<PackFrame>& frames,
                 std::uint32_t loopFrame = 0) {
    const tools::Bytes bytes = Pack(frames, loopFrame);
    // Built from the byte range, so that zero bytes inside the pack stay in the file.
    testing::WriteText(temp / "ani" / name, std::string(bytes.begin(), bytes.end()));
  }

  // The state the animation commands look at.
  ObjState& Animated(int n) {
    // The back state counts as long as it holds a picture, otherwise the front. A Disp can change
    // which one that is, so the tests call this again after each script instead of keeping the
    // reference.
    DisplayObject& o = Obj(n);
    return HoldsPicture(o.back) ? o.back : o.front;
  }
  Bgr ColourOf(int n) {
    // The animation threads replace the picture while they play, so the pixel is read under the
    // lock.
    CountedLockHold hold(engine.drawLock);
    const ObjState& s = Animated(n);
    // The colour 1, 2, 3 matches none of the test pictures, so an empty state cannot pass for a
    // shown frame.
    return HoldsPicture(s) ? testing::PixelOf(*s.image, 0, 0) : Bgr{1, 2, 3};
  }
  // Waits until `holds()` is true under drawLock; false after five seconds.
  bool Eventually(const std::function<bool()>& holds) {
    // The condition is tested before the deadline, so it gets at least one look.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      {
        // The lock ends with this inner block; held through the sleep below, it would keep the
        // animation threads from making the change that is waited for.
        CountedLockHold hold(engine.drawLock);
        if (holds()) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool NoThreadLeft() {
    // Suits animations that end soon or were stopped: the quick pack played once takes about 15
    // ms, while the slow one would outlast the five seconds.
    return Eventually([&] { return OtherLiveWorkers() == 0; });
  }
  std::atomic<bool> stopTicking_{false};
  std::thread ticker_;

  // Runs the one instruction `line` once: false when it waits (its instruction pointer went back).
  bool RunsThrough(const std::string& line) {
    // The NOP gives the instruction pointer a place to go once the line is through.
    LoadScript(line + "\nNOP");
    const std::uint32_t start = Frame().ip;
    Run(1);
    // A waiting command sets the pointer back to its own start, so an unchanged pointer means that
    // it would run again.
    return Frame().ip != start;
  }
};

TEST_F(AnimationCommandsTest, PatternsPlayInTurnOnceAndTheLastStaysOrLoop) {
  RunScript(
      "LoadCGB 0, \"red.cg\"\nLoadCGB 1, \"blue.cg\"\nLoadCGB 2, \"green.cg\"\n"
      "SetAniPat 0, 0, 30, 0\nSetAniPat 0, 1, 30, 0\nSetAniPat 0, 2, 30, 0\n"
      "SetAniPlay 0, 1\nShowOBJ 0, 1\nDisp");
  EXPECT_EQ(Animated(0).pattern.patCount, 3);
  // Three patterns of 30 ms each end after about 90 ms.
  ASSERT_TRUE(NoThreadLeft());
  EXPECT_EQ(Animated(0).pattern.patMode, 0);
  // The index counts from 0, so 2 is the third pattern.
  EXPECT_EQ(Animated(0).pattern.patCurrent, 2);
  EXPECT_EQ(ColourOf(0), kGreen) << "the third pattern stays";
  EXPECT_EQ(Animated(0).imageLink, 2);

  RunScript("InitAni 0\nSetAniPlay 0, 2\nDisp");
  // The wrap mark shows that the patterns started over, which a playback in mode 1 would not do.
  ASSERT_TRUE(Eventually([&] { return Animated(0).pattern.patWrapped != 0; }));
  EXPECT_EQ(Animated(0).pattern.patMode, 2) << "a loop goes on";
  // Mode 0 stops the running animation at its next look; the picture stays.
  RunScript("SetAniPlay 0, 0");
  ASSERT_TRUE(NoThreadLeft());
  const std::int16_t shown = Animated(0).imageLink;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // With its thread gone, nothing may change the pattern any more.
  EXPECT_EQ(Animated(0).imageLink, shown);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AnimationCommandsTest, BadNumbersAndSettingsAreReportedAndChangeNothing) {
  RunScript("LoadCGB 0, \"red.cg\"\nLoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp");
  {
    CountedLockHold hold(engine.drawLock);
    // Set by hand, since filling the table by script would take a thousand commands. The next
    // SetAniPat would then write pattern 1000, which is the first number out of range.
    Obj(1).back.pattern.patCount = 1000;
  }
  // Each line is paired with the message it must give. The pattern number -1 is reported as 65535,
  // its value as an unsigned 16-bit number.
  const ErrorCase cases[] = {
      {"SetAniPat 9, 0, 10, 0", "指定レイヤー番号「9」が範囲外です"},
      {"SetAniPat 0, 8, 10, 0", "指定ＣＧバッファ番号「8」が範囲外です"},
      {"SetAniPat 1, 0, 10, 0", "アニメパターン番号「1000」が範囲外です　『SetAniPat』"},
      {"SetAniPatEx 0, 1000, 0, 10, 0", "アニメパターン番号「1000」が範囲外です　『SetAniPatEx』"},
      {"SetAniPatEx 0, -1, 0, 10, 0", "アニメパターン番号「65535」が範囲外です　『SetAniPatEx』"},
      {"InitAni 8", "指定レイヤー番号「8」が範囲外です"},
      {"AniMovePlay 8, \"quick.pak\", 1", "指定レイヤー番号「8」が範囲外です"},
      {"AniMoveLoop 0, 3", "AniMoveLoop で指定されたLoop設定値が範囲外です"},
      {"AniMoveSkipONOFF 0, 2", "AniMoveSkipONOFF で指定された設定値が範囲外です"},
      {"AniMovePlayCheck 8, DI[0]", "指定レイヤー番号「8」が範囲外です"},
      {"SetKoeRepeatOBJ 8, 0", "指定レイヤー番号「8」が範囲外です"},
  };
  ExpectErrors(cases);
  // None of the refused commands may have touched object 0: no pattern added, no playback begun,
  // its picture still red and no drawing asked for.
  EXPECT_EQ(Animated(0).pattern.patCount, 0);
  EXPECT_EQ(Animated(0).frameAnimation.aniMode, 0);
  EXPECT_EQ(Obj(0).aniSkippable, 0);
  EXPECT_EQ(ColourOf(0), kRed);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kDrawPending));
}

// A size no picture can have fails as a failed rendering does: silently, the state left empty.
TEST_F(AnimationCommandsTest, AnUnrenderableFrameLeavesTheStateEmptyWithoutAMessage) {
  RunScript("LoadOBJ 0, \"red.cg\"\nLoadOBJ 1, \"red.cg\"\nLoadOBJ 2, \"red.cg\"");
  // Each line has one size of 0: the target's width, the source's height, then the source's width.
  const char* const scripts[] = {
      "LoadOBJAniFrameTrans 0, \"quick.pak\", 0, 0, 4, 0, 0, 4, 4, 0, 2",
      "LoadOBJAniFrameTrans 1, \"quick.pak\", 0, 4, 4, 0, 0, 4, 0, 0, 2",
      "LoadOBJAniFrameTransEx 2, \"quick.pak\", 0, 4, 4, 0, 0, 0, 4, 0, 2",
  };
  for (const char* script : scripts) RunScript(script);
  for (int n = 0; n < 3; ++n) {
    // The objects held a red picture before, so an empty state shows that the failed load also
    // dropped the old one.
    EXPECT_FALSE(HoldsPicture(Obj(n).back)) << scripts[n];
    EXPECT_FALSE(HoldsPicture(Obj(n).front)) << scripts[n];
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AnimationCommandsTest, APackThatCannotBeReadEmptiesTheStateAndIsNamed) {
  // A table of one entry for nine frames.
  const char broken[12] = {12, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
  // The length is given because the table contains zero bytes.
  testing::WriteText(temp / "ani" / "broken.pak", std::string(broken, sizeof broken));
  RunScript(
      "AniMovePlay 0, \"missing.pak\", 1\nAniMovePlay 1, \"broken.pak\", 2\n"
      "LoadOBJAniFrame 2, \"quick.pak\", 3\nLoadOBJAniFrame 3, \"quick.pak\", -1");
  // The quick pack has frames 0 to 2, so 3 lies just past its end and -1 just before its start;
  // both numbers appear in the message as they were given.
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{
                "アニメーションファイルが読み込めません　『missing.pak』",
                "アニメーションファイルが読み込めません　『broken.pak』",
                "アニメデータファイルor指定フレームが読み込めません　『quick.pak』(Frame:3)",
                "アニメデータファイルor指定フレームが読み込めません　『quick.pak』(Frame:-1)"}));
  for (int n = 0; n < 4; ++n) EXPECT_FALSE(HoldsPicture(Obj(n).back)) << n;
  // A pack that failed to load must not leave a playing thread behind.
  EXPECT_EQ(OtherLiveWorkers(), 0);
}

// 2 while looping, 3 once it has restarted; a once playback that ended gives 0; mode 0 stops on
// the frame shown.
TEST_F(AnimationCommandsTest, PlayCheckFollowsTheAnimationAndModeZeroStopsIt) {
  RunScript("AniMovePlay 0, \"slow.pak\", 2\nShowOBJ 0, 1\nAniMovePlayCheck 0, DI[0]\nDisp");
  // The check gives the mode even before the Disp that brings the object on screen.
  EXPECT_EQ(DI(0), 2);
  EXPECT_EQ(Animated(0).imageLink, kOwnPicture);
  EXPECT_EQ(FieldText(Animated(0).fileName), "slow.pak");
  // Once shown, frame 1 stays for ten minutes, so the steps below meet a picture that does not
  // move.
  ASSERT_TRUE(Eventually([&] { return Animated(0).frameAnimation.aniFrame == 1; }));
  EXPECT_EQ(ColourOf(0), kBlue) << "frame 1 follows the commit's frame";
  // Mode 0 does not open the pack: no such file exists, and no message follows.
  RunScript("AniMovePlay 0, \"ignored.pak\", 0\nAniMovePlayCheck 0, DI[0]");
  EXPECT_EQ(DI(0), 0);
  // The picture now counts as changed, because it is no longer the first frame of a playing pack.
  EXPECT_EQ(Animated(0).imageLink, kOwnChangedPicture);
  ASSERT_TRUE(NoThreadLeft());
  EXPECT_EQ(ColourOf(0), kBlue) << "the frame shown stays";
  EXPECT_TRUE(ErrorBoxes().empty());

  RunScript("AniMovePlay 0, \"quick.pak\", 2\nDisp");
  ASSERT_TRUE(Eventually([&] { return Animated(0).frameAnimation.aniWrapped != 0; }));
  RunScript("AniMovePlayCheck 0, DI[0]");
  EXPECT_EQ(DI(0), 3);
  // Changes the running loop into a playback that ends at the last frame.
  RunScript("AniMoveLoop 0, 1");
  ASSERT_TRUE(NoThreadLeft());
  RunScript("AniMovePlayCheck 0, DI[0]");
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(ColourOf(0), kGreen) << "a once playback ends on its last frame";
}

// Copies, moves and exchanges carry a running pack onto another object, whose own frame thread
// plays it on; a property change restarts the pack on the back it edits.
TEST_F(AnimationCommandsTest, CopiedMovedAndChangedObjectsPlayTheirPacksOn) {
  for (const char* line :
       {"CopyOBJ 3, 0", "MoveOBJ 3, 0", "ChengeOBJ 3, 0", "ObjPosDest 0, 1, 1"}) {
    // ObjPosDest edits object 0 in place, while the other three lines carry its pack to object 3.
    const int played = std::string(line).rfind("ObjPos", 0) == 0 ? 0 : 3;
    RunScript("ReleaseOBJ 3\nAniMovePlay 0, \"quick.pak\", 2\nShowOBJ 0, 1\nDisp\n" +
              std::string(line) + "\nDisp");
    const std::int32_t first = Animated(played).frameAnimation.aniFrame;
    // Any frame other than the one first seen proves that a thread is playing; the quick pack
    // changes every 5 ms, so this is soon settled.
    ASSERT_TRUE(Eventually([&] { return Animated(played).frameAnimation.aniFrame != first; }))
        << line;
    // Both objects are emptied so that a thread of this case cannot be taken for one of the next.
    RunScript("ReleaseOBJ 0\nReleaseOBJ 3\nDisp");
    ASSERT_TRUE(NoThreadLeft()) << line;
  }
}

TEST_F(AnimationCommandsTest, TheWaitsEndWhenNothingPlaysOrBySkipAndInputAsTheirFormsSay) {
  EXPECT_TRUE(RunsThrough("AniMoveWaitNotSkip 0")) << "an object that does not animate";
  RunScript("AniMovePlay 0, \"slow.pak\", 1\nShowOBJ 0, 1\nDisp");
  // The slow pack does not end by itself during the test, so only skip or decide can end a wait.
  // The NotSkip forms ignore skip, and only the Input forms listen to decide.
  const struct {
    const char* line;
    bool skip, decide, ends;
  } cases[] = {
      {"AniMoveWait 0", false, false, false},
      {"AniMoveWait 0", true, false, true},
      {"AniMoveWaitNotSkip 0", true, true, false},
      {"AniMoveWaitInput 0", false, true, true},
      {"AniMoveWaitInput 0", true, false, true},
      {"AniMoveWaitInputNotSkip 0", true, false, false},
      {"AniMoveWaitInputNotSkip 0", false, true, true},
  };
  for (const auto& c : cases) {
    engine.input.skipActive = c.skip ? 1 : 0;
    engine.input.decideInput = c.decide ? 1 : 0;
    EXPECT_EQ(RunsThrough(c.line), c.ends)
        << c.line << " skip " << c.skip << " decide " << c.decide;
    // The decide has to remain for whatever the script does next.
    EXPECT_EQ(engine.input.decideInput.load() != 0, c.decide) << "the decide is not consumed";
  }
  // With both inputs cleared, only the stop can let the next wait through.
  engine.input.skipActive = 0;
  engine.input.decideInput = 0;
  RunScript("AniMoveStop 0");
  EXPECT_TRUE(RunsThrough("AniMoveWaitNotSkip 0"));
  EXPECT_TRUE(FieldText(Animated(0).fileName).empty());
}

TEST_F(AnimationCommandsTest, TheSteeringCommandsSetWhatTheThreadReads) {
  RunScript(
      "AniMovePlay 0, \"slow.pak\", 1\nAniMoveSpeedXX 0, 500\nAniMoveSpeedPuls 0, -20\n"
      "AniMoveSkipONOFF 0, 1\nAniMoveLoop 0, 2");
  // The script gives the factor in thousandths, so 500 becomes 0.5; the offset stays in
  // milliseconds.
  EXPECT_EQ(Animated(0).frameAnimation.aniSpeedFactor, 0.5);
  EXPECT_EQ(Animated(0).frameAnimation.aniSpeedOffsetMs, -20);
  EXPECT_EQ(Obj(0).aniSkippable, 1);
  EXPECT_EQ(Animated(0).frameAnimation.aniMode, 2);
  // Zero and negative factors fall back to normal speed instead of halting the playback or turning
  // it round.
  for (const char* factor : {"0", "-500"}) {
    RunScript(std::string("AniMoveSpeedXX 0, ") + factor);
    EXPECT_EQ(Animated(0).frameAnimation.aniSpeedFactor, 1.0) << factor;
  }
  RunScript("AniMoveTrans 0, 1, 2, 3, 4, 90, 5");
  const ObjState& s = Animated(0);
  EXPECT_EQ(s.transformSrcX, 1);
  EXPECT_EQ(s.transformSrcH, 4);
  EXPECT_EQ(s.transformAngle, 90);
  EXPECT_EQ(s.transformInterpolation, 5);
  // The source width is also written as the tween's target, so both agree after the command.
  EXPECT_EQ(s.tween.transformTarget.w, 3);
  EXPECT_EQ(s.imageLink, kOwnChangedPicture);
  EXPECT_TRUE(ErrorBoxes().empty());
}

// Stopped with its position dropped, the animation shows frame 0 again, through its transform.
TEST_F(AnimationCommandsTest, PlayControlStopsOnFrameZeroOrPlaysAgain) {
  RunScript("AniMovePlay 0, \"slow.pak\", 2\nShowOBJ 0, 1\nDisp");
  // Waiting for frame 1 makes the later return to frame 0 visible.
  ASSERT_TRUE(Eventually([&] { return Animated(0).frameAnimation.aniFrame == 1; }));
  RunScript("D_AniMovePlayControl 0, 0, 0");
  ASSERT_TRUE(NoThreadLeft());
  EXPECT_EQ(Obj(0).back.frameAnimation.aniMode, 0);
  EXPECT_EQ(Obj(0).back.frameAnimation.aniFrame, 0);
  EXPECT_EQ(ColourOf(0), kRed);
  RunScript("D_AniMovePlayControl 0, 1, 2\nDisp");
  ASSERT_TRUE(Eventually([&] { return Animated(0).frameAnimation.aniFrame == 1; }));
  EXPECT_EQ(Animated(0).frameAnimation.aniMode, 2);
  // Nothing happens to an object without a pack frame.
  RunScript("LoadOBJ 1, \"red.cg\"\nD_AniMovePlayControl 1, 0, 2");
  EXPECT_EQ(Obj(1).back.frameAnimation.aniMode, 0);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AnimationCommandsTest, APlaylistOfElevenPairsPlaysTheFirstTenAndSaysSo) {
  std::string line = "AniMoveListPlay 0, 1, 0";
  // One pair more than the list holds; the pack's name follows its count of plays.
  for (int i = 0; i < 11; ++i) line += ", 1, \"slow.pak\"";
  RunScript(line);
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{
                "連結アニメーションファイルの登録数がオーバーしました　『slow.pak』"});
  const FrameAnimationState& a = Animated(0).frameAnimation;
  for (std::size_t i = 0; i < kPlayListLength; ++i) {
    EXPECT_EQ(FieldText(a.aniListNames[i]), "slow.pak") << i;
    EXPECT_EQ(a.aniListCounts[i], 1u) << i;
  }
  // The surplus entry is reported, but the playback starts with the ten that fit.
  EXPECT_EQ(a.aniMode, 1);
  EXPECT_EQ(ColourOf(0), kRed);
}

// Order 5 shuffles the entries after the first: the first plays first all the same.
TEST_F(AnimationCommandsTest, AShuffledPlaylistStartsWithItsFirstEntry) {
  // White occurs in no other pack here, so a white picture proves that this entry is playing.
  WritePack("a.pak", {{kWhite, 600000}, {kWhite, 600000}});
  // The order is random, so one run proves little. A shuffle of all four entries would leave the
  // first in place ten times running with a chance of about one in a million.
  for (int run = 0; run < 10; ++run) {
    RunScript(
        "AniMoveListPlayTrans 0, 2, 0, 0, 8, 8, 0, 2, 5, 1, \"a.pak\", 1, \"slow.pak\", "
        "2, \"quick.pak\", 3, \"slow.pak\"");
    const FrameAnimationState& a = Animated(0).frameAnimation;
    EXPECT_EQ(FieldText(a.aniListNames[0]), "a.pak");
    EXPECT_EQ(a.aniListCounts[0], 1u);
    EXPECT_EQ(a.aniListOrder, 5);
    EXPECT_EQ(ColourOf(0), kWhite);
    EXPECT_EQ(Animated(0).imageLink, kOwnChangedPicture);
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AnimationCommandsTest, APackInTheAnimationArchivePlays) {
  // The pack is written only into the archive, so it cannot be found as a file in the folder.
  const tools::Bytes pack = Pack({{kGreen, 600000}, {kBlue, 600000}});
  const tools::Bytes archive = tools::EncodeArchive({{"arc.pak", pack}});
  testing::WriteText(temp / "ani.dat", std::string(archive.begin(), archive.end()));
  // Marks the animation folder as having an archive, which was written after the engine was set
  // up.
  engine.resources.folderHasArchive[static_cast<std::size_t>(ResourceFolder::Ani)] = 1;
  RunScript("AniMovePlay 0, \"arc.pak\", 1\nShowOBJ 0, 1\nDisp");
  ASSERT_TRUE(Eventually([&] { return Animated(0).frameAnimation.aniFrame == 1; }));
  EXPECT_EQ(ColourOf(0), kBlue);
  RunScript("LoadOBJAniFrame 1, \"arc.pak\", 1\nGetObjSize 1, DI[0], DI[1]");
  EXPECT_EQ(DI(0), 8);
  EXPECT_EQ(ColourOf(1), kBlue);
  EXPECT_EQ(Obj(1).back.frameAnimation.aniFrame, 1);
  // A single frame loaded from a pack keeps its origin, which later renderings need to fetch the
  // frame again.
  EXPECT_EQ(Obj(1).back.isFramePack, 1);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(AnimationCommandsTest, ARenderedFrameTakesItsSizeAndTransform) {
  RunScript(
      "LoadOBJAniFrameTransEx 0, \"quick.pak\", 2, 4, 6, 2, 2, 4, 4, 90, 4\n"
      "GetObjSize 0, DI[0], DI[1]");
  // The frame is rendered 4 wide and 6 high, so a quarter turn makes it 6 wide and 4 high.
  EXPECT_EQ(DI(0), 6) << "turned by 90 degrees";
  EXPECT_EQ(DI(1), 4);
  const ObjState& s = Obj(0).back;
  // The source rectangle keeps the numbers of the script; only the picture's size is turned.
  EXPECT_EQ(s.transformSrcX, 2);
  EXPECT_EQ(s.transformSrcW, 4);
  EXPECT_EQ(s.transformAngle, 90);
  EXPECT_EQ(s.frameAnimation.aniFrame, 2);
  EXPECT_EQ(s.imageLink, kOwnChangedPicture);
  EXPECT_TRUE(ErrorBoxes().empty());
}

// ObjTrans and EffectLS_Trans render a frame-pack picture anew from its current frame of the pack
// (blue), not from the picture shown (painted red first); a playing pack plays on through the new
// transform. A turn of 45 degrees widens the 8 x 8 frame.
TEST_F(AnimationCommandsTest, RenderingsOfAFramePackPictureStartFromItsFrame) {
  const struct {
    const char* load;
    const char* render;
    bool skip;
    bool plays;
  } cases[] = {
      {"LoadOBJAniFrame 0, \"slow.pak\", 1", "ObjTrans 0, 0, 0, 8, 8, 45, 0", false, false},
      {"AniMovePlay 0, \"slow.pak\", 2\nDisp", "ObjTrans 0, 0, 0, 8, 8, 45, 0", false, true},
      {"LoadOBJAniFrame 0, \"slow.pak\", 1", "EffectLS_Trans 0, 100, 0, 0, 8, 8, 45, 0, 0", true,
       false},
  };
  for (const auto& c : cases) {
    // Painting the picture red makes the two sources differ: a rendering from the shown picture
    // would stay red, one from frame 1 of the pack is blue.
    RunScript(std::string("ReleaseOBJ 0\n") + c.load + "\nObjReColor 0, 255, 0, 0");
    ASSERT_EQ(ColourOf(0), kRed) << c.load;
    const std::int32_t frame = Animated(0).frameAnimation.aniFrame;
    // Skip is active for the render line alone, so the lines that set up the next case run without
    // it.
    engine.input.skipActive = c.skip ? 1 : 0;
    RunScript(c.render);
    engine.input.skipActive = 0;
    {
      CountedLockHold hold(engine.drawLock);
      const ObjState& s = Animated(0);
      ASSERT_TRUE(HoldsPicture(s)) << c.render;
      // An 8 x 8 square turned by 45 degrees is about 11.3 pixels wide.
      EXPECT_GT(StoredWidth(*s.image), 8) << c.render;
      EXPECT_EQ(s.transformAngle, 45) << c.render;
    }
    const ImageSurface& picture = *Animated(0).image;
    // The centre is read because the corners of the widened picture lie outside the turned square.
    // The expected colour goes by the frame noted before, as a playing pack may have been at 0 or
    // 1.
    EXPECT_EQ(testing::PixelOf(picture, StoredWidth(picture) / 2, StoredHeight(picture) / 2),
              frame == 1 ? kBlue : kRed)
        << c.render;
    if (c.plays) {
      // The playback started again: its thread shows its frame through the transform.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      CountedLockHold hold(engine.drawLock);
      // The restarted thread has had time to replace the picture; one drawn without the transform
      // would be 8 wide again.
      EXPECT_GT(StoredWidth(*Animated(0).image), 8) << c.render;
    }
  }
  RunScript("ReleaseOBJ 0\nDisp");
  EXPECT_TRUE(NoThreadLeft());
  EXPECT_TRUE(ErrorBoxes().empty());
}

// A load brings each animation back as it would have gone on: a looping pack and a pattern table
// play again from where they were, a pack that was to play once shows its last frame.
TEST_F(AnimationCommandsTest, ALoadedSaveBringsItsAnimationsBack) {
  PrepareLocalSaves();
  // The pattern case below names these three buffers, in the same colour order as the pack's
  // frames.
  RunScript("LoadCGB 0, \"red.cg\"\nLoadCGB 1, \"blue.cg\"\nLoadCGB 2, \"green.cg\"");
  const Bgr frameColours[] = {kRed, kBlue, kGreen};
  // What the restored object is expected to do once it is committed.
  enum class After { Plays, ShowsLastFrame, PatternsPlay };
  const struct {
    const char* play;
    After after;
    std::int16_t link;  // how the record names the picture
  } cases[] = {
      {"AniMovePlay 0, \"quick.pak\", 2", After::Plays, kOwnPicture},
      {"AniMovePlay 0, \"slow.pak\", 1", After::ShowsLastFrame, kOwnPicture},
      {"AniMovePlayTrans 0, \"slow.pak\", 1, 0, 0, 8, 8, 0, 2", After::ShowsLastFrame,
       kOwnChangedPicture},
      {"SetAniPat 0, 0, 5, 0\nSetAniPat 0, 1, 5, 0\nSetAniPat 0, 2, 5, 0\nSetAniPlay 0, 2",
       After::PatternsPlay, 0},
  };
  for (const auto& c : cases) {
    RunScript(std::string(c.play) +
              "\nShowOBJ 0, 1\nDisp\nLocalSaveCreate 16, 12\n"
              "LocalSave \"ani.sav\"\nReleaseOBJ 0\nDisp");
    // The old threads have to be gone before the load, so that anything that plays afterwards
    // comes from the record.
    ASSERT_TRUE(NoThreadLeft()) << c.play;
    RunScript("LocalLoad \"ani.sav\"");
    ASSERT_TRUE(ErrorBoxes().empty()) << c.play << ": " << ErrorBoxes()[0];
    {
      // Looked at before the Disp, while the back holds the picture as the load restored it.
      CountedLockHold hold(engine.drawLock);
      const ObjState& s = Obj(0).back;
      ASSERT_TRUE(HoldsPicture(s)) << c.play;
      // A pattern shows a picture from a buffer rather than a frame of its own, so this check does
      // not suit it.
      if (c.after != After::PatternsPlay) {
        EXPECT_EQ(s.imageLink, c.link) << c.play;
        const std::int32_t frame = s.frameAnimation.aniFrame;
        // Also keeps the index into the three colours below within range.
        ASSERT_TRUE(frame >= 0 && frame < 3) << c.play;
        EXPECT_EQ(testing::PixelOf(*s.image, 0, 0), frameColours[frame])
            << c.play << ": the frame the record names";
      }
    }
    RunScript("Disp");
    switch (c.after) {
      case After::Plays: {
        // The frame at which playback resumes is not fixed, so only a change away from it is asked
        // for.
        const std::int32_t first = Animated(0).frameAnimation.aniFrame;
        EXPECT_TRUE(Eventually([&] { return Animated(0).frameAnimation.aniFrame != first; }))
            << c.play;
        EXPECT_EQ(Animated(0).frameAnimation.aniMode, 2) << c.play;
        break;
      }
      case After::ShowsLastFrame:
        // The slow pack would need half an hour to reach its end, so frame 2 can only come from
        // the load itself.
        EXPECT_TRUE(NoThreadLeft()) << c.play;
        EXPECT_EQ(Animated(0).frameAnimation.aniMode, 0) << c.play;
        EXPECT_EQ(Animated(0).frameAnimation.aniFrame, 2) << c.play;
        EXPECT_EQ(ColourOf(0), kGreen) << c.play;
        break;
      case After::PatternsPlay: {
        const std::uint16_t first = Animated(0).pattern.patCurrent;
        EXPECT_TRUE(Eventually([&] { return Animated(0).pattern.patCurrent != first; })) << c.play;
        EXPECT_EQ(Animated(0).pattern.patMode, 2) << c.play;
        break;
      }
    }
    // The pattern table is released too, or its three entries would still be there when the next
    // case starts.
    RunScript("ReleaseAniPat 0\nReleaseOBJ 0\nDisp");
    ASSERT_TRUE(NoThreadLeft()) << c.play;
  }
}

}  // namespace
}  // namespace ruvo
