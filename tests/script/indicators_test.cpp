// The click-wait indicator and the voice-repeat button at the message window's waits: placed after
// the last character or at a fixed place, blinking through their patterns on the fake clock,
// held back while drawing changes wait for a Disp, and left alone by the window's visibility.
#include "script/indicators.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "graphics/effect_worker.h"
#include "graphics/frame_cycle.h"
#include "graphics/surface_helpers.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/message_window_fixture.h"

namespace ruvo {
namespace {

using testing::Bgr;

// The members are in blue, green, red order, so the last one makes red.
constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kBlue{255, 0, 0};
// Outside the message window's object range, and one inside it that is no window object.
constexpr int kIndicator = 21;
constexpr int kIndicatorInWindowRange = 19;

// Runs scripted pages on a scaled clock with a red and a blue picture to blink between. The
// blinking is drawn by worker threads, so tests look at objects under drawLock and wait in real
// time for a colour to appear.
class IndicatorTest : public testing::MessageWindowFixture {
 protected:
  void SetUp() override {
    MessageWindowFixture::SetUp();
    // A skip raised in the base's SetUp only leaves that function, so it has to be checked again
    // before the engine is used here.
    if (IsSkipped()) return;
    StartScaledClock(engine.effectClock);
    CountedLockHold hold(engine.drawLock);
    // Both pictures are 8 x 6, the size behind the expected rectangles below.
    engine.displayManager.cgbArray[0].image = testing::SolidPacked(8, 6, kRed);
    engine.displayManager.cgbArray[1].image = testing::SolidPacked(8, 6, kBlue);
  }
  // Workers may still be animating when a test ends, so they are stopped before the fixture and
  // its engine are taken apart.
  void TearDown() override { StopEffectWorkers(engine.displayManager); }

  // A page at once, then R; `setup` comes first.
  void LoadPage(const std::string& setup, const std::string& beforeR = "") {
    // `beforeR` runs after the text but before the wait. DI[0] becomes 1 only once R has let the
    // script go on, which the tests use as their sign, and the endless GOTO keeps the script from
    // reaching its end.
    LoadPages(setup + "\nSetTextSpeed 0\nMsgWndShow 2\nDisp\nMSGWNDTEXT \"あいう\"\n" + beforeR +
              "\nR\nDI[0] = 1\nstop: GOTO stop");
  }
  bool WaitsAtPageEnd() { return vm.msgWnd.msgWaitKind == kMsgWaitPageEnd; }
  // Waits (in real time) until `holds()` is true under drawLock.
  bool Eventually(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      {
        // The lock is taken anew for each look and given up before the sleep, so a worker can draw
        // in between.
        CountedLockHold hold(engine.drawLock);
        if (holds()) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // An object's back state counts while it holds a picture; otherwise the front one does.
  const ObjState& Shown(int n) {
    const DisplayObject& o = Obj(n);
    return HoldsPicture(o.back) ? o.back : o.front;
  }
  Bgr ColourOf(int n) {
    const ObjState& s = Shown(n);
    return HoldsPicture(s) ? testing::PixelOf(*s.image, 0, 0) : Bgr{1, 2, 3};
  }
};

TEST_F(IndicatorTest, TheClickIndicatorBlinksAfterTheLastCharacterWhileRWaits) {
  // Two patterns of 100 ms each, then place kind 2, after the last character, with offsets 3 and
  // 4. If that character ended at right 100 and bottom 40, the 8 x 6 picture would cover {103, 30,
  // 111, 36}.
  LoadPage("SetAniPat 21, 0, 100, 0\nSetAniPat 21, 1, 100, 0\nSetClickOBJ 21, 2, 3, 4");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  Run(3);
  EXPECT_EQ(engine.indicators.clickObjShown.load(), 1);
  const Rect last = vm.msgWnd.clickWaitRect;
  {
    CountedLockHold hold(engine.drawLock);
    EXPECT_EQ(Obj(kIndicator).visibleNow, 1);
    EXPECT_EQ(Shown(kIndicator).destRect, (platform::Rect{last.right + 3, last.bottom - 4 - 6,
                                                          last.right + 3 + 8, last.bottom - 4}))
        << "its left 3 pixels right of the last character, its bottom 4 above the character's";
    EXPECT_EQ(ColourOf(kIndicator), kRed);
  }
  // Shows that the rectangle belongs to drawn text, so the placement above wasn't compared with an
  // empty one.
  EXPECT_GT(last.right, testing::kTextX);
  // Each step goes just past one pattern's 100 ms. The picture starts red, so blue, red, blue also
  // proves that the second pattern wraps round to the first.
  for (const Bgr colour : {kBlue, kRed, kBlue}) {
    Advance(101);
    EXPECT_TRUE(Eventually([&] { return ColourOf(kIndicator) == colour; }));
  }
  // A decide input ends R's wait, which hides the indicator before the script goes on to DI[0] =
  // 1.
  engine.input.decideInput = kDecideArrived;
  ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 10));
  EXPECT_EQ(engine.indicators.clickObjShown.load(), 0);
  EXPECT_EQ(Obj(kIndicator).visibleNow, 0);
  EXPECT_TRUE(Eventually([&] { return engine.workers.liveWorkerCount.load() == 0; }))
      << "hiding stops the blinking";
}

TEST_F(IndicatorTest, AtAFixedPlaceOrWithoutPatternsTheIndicatorIsPlacedAsAsked) {
  // Place kind 1 takes 30 and 40 as the left and top themselves, so the picture ends at 38 and 46.
  LoadPage("SetAniPat 21, 0, 100, 0\nSetClickOBJ 21, 1, 30, 40");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  Run(1);
  EXPECT_EQ(Shown(kIndicator).destRect, (platform::Rect{30, 40, 38, 46}));

  // No patterns: shown as it is, without animation and without being moved.
  engine.input.decideInput = kDecideArrived;
  ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 10));
  // Object 22 gets a picture but no SetAniPat, so the offsets 3 and 4 have no effect and it stays
  // at the origin.
  LoadPage("CGBLink 22, 1\nSetClickOBJ 22, 2, 3, 4");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  Run(1);
  EXPECT_EQ(Obj(22).visibleNow, 1);
  EXPECT_EQ(Shown(22).destRect, (platform::Rect{0, 0, 8, 6}));
  EXPECT_EQ(Shown(22).pattern.patMode, 0);
}

TEST_F(IndicatorTest, RShowsNoIndicatorWhileDrawingChangesWaitForADisp) {
  // InitAni comes after the page's Disp, so its change is still uncommitted when R begins to wait.
  LoadPage("SetAniPat 21, 0, 100, 0\nSetClickOBJ 21, 2, 0, 0", "InitAni 21");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  Run(3);
  EXPECT_EQ(engine.indicators.clickObjShown.load(), 0);
  EXPECT_EQ(Obj(kIndicator).visibleNow, 0);
  CommitDisplay(engine.displayManager, vm.pendingDispKind);
  Run(1);
  EXPECT_EQ(engine.indicators.clickObjShown.load(), 1) << "once committed, the next pass shows it";
  EXPECT_EQ(Obj(kIndicator).visibleNow, 1);
}

// Shown on its own, the indicator is not shown by the message window's visibility.
TEST_F(IndicatorTest, TheWindowsVisibilityLeavesASeparateIndicatorToItsWaits) {
  LoadPage("SetAniPat 19, 0, 100, 0\nSetClickOBJ 19, 2, 0, 0");
  // Stops once the page has begun, before its end is reached, to catch the time when the window is
  // up but R isn't waiting yet.
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.newPage == 0 || WaitsAtPageEnd(); }));
  EXPECT_EQ(Obj(kIndicatorInWindowRange).visibleRequested, 0);
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  Run(1);
  EXPECT_EQ(Obj(kIndicatorInWindowRange).visibleNow, 1);
  EXPECT_FALSE(StaysHiddenWithMessageWindow(engine, kIndicatorInWindowRange));
}

TEST_F(IndicatorTest, TheVoiceRepeatButtonShowsOnlyWithAVoiceAndTheWindowShown) {
  const struct {
    const char* name;
    std::uint8_t windowState;
    bool voice;
    bool shown;
  } cases[] = {
      {"a voice, the window shown", kMsgWndShown, true, true},
      {"no voice", kMsgWndShown, false, false},
      {"the window hidden by the player", kMsgWndHiddenByPlayer, true, false},
  };
  for (const auto& c : cases) {
    LoadPage("CGBLink 22, 1\nSetAniPat 22, 1, 100, 0\nSetKoeRepeatOBJ 22, 3");
    ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.newPage == 0; })) << c.name;
    // The window's state and the voice are set after the page has begun and before R waits, so
    // they are in place when the button is decided on.
    engine.msgWnd.msgWndState = c.windowState;
    if (c.voice) vm.koeRepeatFile = "v01.ogg";
    // The 5 is a marker: showing the button resets the position, and leaving it hidden keeps the
    // 5.
    engine.buttons.lastHitTestX = 5;
    ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); })) << c.name;
    Run(1);
    EXPECT_EQ(engine.indicators.koeRepeatAvailable.load(), c.shown ? 1 : 0) << c.name;
    EXPECT_EQ(Obj(22).visibleNow, c.shown ? 1 : 0) << c.name;
    EXPECT_EQ(engine.buttons.lastHitTestX.load(), c.shown ? kNoHitTestPosition : 5) << c.name;
    engine.input.decideInput = kDecideArrived;
    ASSERT_TRUE(RunUntil([&] { return DI(0) == 1; }, 10)) << c.name;
    EXPECT_EQ(engine.indicators.koeRepeatAvailable.load(), 0) << c.name;
    EXPECT_EQ(Obj(22).visibleNow, 0) << c.name;
    // The end of the wait forgets the voice, even where the button wasn't shown.
    EXPECT_TRUE(vm.koeRepeatFile.empty());
    // The next round waits for DI[0] to become 1, and a 1 left from this round would end that wait
    // at once.
    DI(0) = 0;
  }
}

TEST_F(IndicatorTest, AResetHidesTheIndicatorAtTheNextDisp) {
  LoadPage("SetAniPat 21, 0, 100, 0\nSetClickOBJ 21, 2, 0, 0");
  ASSERT_TRUE(RunUntil([&] { return WaitsAtPageEnd(); }));
  Run(1);
  ASSERT_EQ(Obj(kIndicator).visibleNow, 1);
  // The reset clears the shown mark at once but only requests the object's hiding, so it stays
  // visible and a drawing change is left pending.
  SetClickWaitIndicator(vm, IndicatorMode::Reset);
  EXPECT_EQ(engine.indicators.clickObjShown.load(), 0);
  EXPECT_EQ(Obj(kIndicator).visibleRequested, 0);
  EXPECT_EQ(Obj(kIndicator).visibleNow, 1) << "until the next Disp";
  EXPECT_TRUE(IsDrawPending(engine.displayManager));
}

}  // namespace
}  // namespace ruvo
