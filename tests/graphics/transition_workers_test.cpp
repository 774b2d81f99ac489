/*
 * Runs each kind of transition worker against a clock the tests set by hand, and checks what the
 * display state shows at the start, in the middle and at the end. A transition is armed first and
 * starts with the commit; its worker then follows the clock on its own, so the tests move the
 * clock and wait until the state matches. Later tests cover transitions that are overtaken or
 * whose mask is exchanged while they run. The last one compares a captured frame with the blend
 * formula.
 */
#include "graphics/transition_workers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/time.h"
#include "graphics/effect_scene.h"
#include "graphics/picture_files.h"
#include "platform/headless/headless_window_system.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using platform::Rect;
using testing::Bgr;

// With 1000 ms the weight w is trunc(ms * 0.255): 63 at 250 ms, 127 at 500 and 191 at 750.
constexpr std::int32_t kDurationMs = 1000;

// What a record shows at one moment of a transition.
struct Look {
  // The defaults are the neutral values, so a case names only what its transition changes. Without
  // a zoom rectangle the zoom is not compared.
  Look(int progress, int lightR = 0, int saiR = 100, int maskX = 0, int maskY = 0,
       std::optional<Rect> zoom = std::nullopt)
      : progress(progress), lightR(lightR), saiR(saiR), maskX(maskX), maskY(maskY), zoom(zoom) {}
  int progress;
  int lightR;
  int saiR;
  int maskX;
  int maskY;
  std::optional<Rect> zoom;
};

// If screen is set, object is not used. The fill function gets parameters that are already reset
// and have their duration.
struct FamilyCase {
  std::string name;
  std::optional<TransitionWorkerKind> screen;  // else an object transition on object 3
  ObjTransitionWorkerKind object = ObjTransitionWorkerKind::Alpha;
  void (*fill)(EffectParams&);
  Look atStart;
  Look atHalf;  // 500 ms after the go
};

// Moves the mask from (0, 0) to (100, 50). The middle is exactly (50, 25); scaling by the weight
// 127 of 255 would give 49 for x.
void MaskMove(EffectParams& p) {
  p.kind = EF_KIND_MSK;
  p.maskNo = 1;
  p.maskStartX = 0, p.maskStartY = 0;
  p.maskX = 100, p.maskY = 50;
  p.accelMode = 0;
}

// A colour change peaks in the middle, so the half-way values are almost the full targets: 100 +
// 50 * 254 / 255 is 149. Color holds progress at 1 and MskMove holds it at 127, so for those two
// only the other fields tell start from middle.
const FamilyCase kFamilies[] = {
    {"AllAlpha",
     TransitionWorkerKind::Alpha,
     {},
     [](EffectParams& p) { p.kind = EF_KIND_ALPHA; },
     {0},
     {127}},
    {"AllAlphaColor",
     TransitionWorkerKind::AlphaColor,
     {},
     [](EffectParams& p) {
       p.kind = EF_KIND_ALPHA;
       p.tone.saiR = 150;
     },
     {0},
     {127, 0, 149}},
    {"AllColor",
     TransitionWorkerKind::Color,
     {},
     [](EffectParams& p) {
       p.kind = EF_KIND_ALPHA;
       p.tone.lightR = -200;
     },
     {1},
     {1, -199}},
    {"AllAlphaMskMove",
     TransitionWorkerKind::AlphaMskMove,
     {},
     MaskMove,
     {0},
     {127, 0, 100, 50, 25}},
    {"AllMskMove", TransitionWorkerKind::MskMove, {}, MaskMove, {127}, {127, 0, 100, 50, 25}},
    {"AllAlphaZoom",
     TransitionWorkerKind::AlphaZoom,
     {},
     [](EffectParams& p) {
       p.kind = EF_KIND_ZOOM;
       p.accelMode = 0;
       p.zoomFrom = {0, 0, 16, 8};
       p.zoomTo = {0, 0, 32, 16};
     },
     {0, 0, 100, 0, 0, Rect{0, 0, 16, 8}},
     {127, 0, 100, 0, 0, Rect{0, 0, 24, 12}}},
    {"ObjAlpha",
     {},
     ObjTransitionWorkerKind::Alpha,
     [](EffectParams& p) { p.kind = EF_KIND_ALPHA; },
     {0},
     {127}},
    {"ObjAlphaMskMove",
     {},
     ObjTransitionWorkerKind::AlphaMskMove,
     MaskMove,
     {0},
     {127, 0, 100, 50, 25}},
    {"ObjMskMove", {}, ObjTransitionWorkerKind::MskMove, MaskMove, {127}, {127, 0, 100, 50, 25}},
};

using TransitionFamilies = testing::EffectScene;

// All compared fields must match in the same look at the state, so a mixture of two steps does not
// count.
bool Shows(const DisplayManager& m, const FamilyCase& c, const Look& look) {
  if (c.screen) {
    const ScreenEffect& e = m.screenEffect;
    return e.progress == look.progress && e.lightR == look.lightR && e.saiR == look.saiR &&
           e.maskX == look.maskX && e.maskY == look.maskY &&
           (!look.zoom || e.zoomRect == *look.zoom);
  }
  const ObjEffectState& e = m.objArray[3].effect;
  // Objects are compared by progress and mask position only; light, saturation and zoom in a Look
  // have no effect here.
  return e.progress == look.progress && e.maskX == look.maskX && e.maskY == look.maskY;
}

TEST_F(TransitionFamilies, EachFamilyShowsItsStartItsMiddleAndItsEnd) {
  std::int64_t base = 0;
  // Grows by 60 per family and wraps from 240 to 44, so neighbouring pictures always differ.
  std::uint8_t shade = 0;
  for (const FamilyCase& c : kFamilies) {
    SCOPED_TRACE(c.name);
    // A new picture over the whole screen, unlike the old: a transition over nothing, or onto the
    // same picture, is complete at once.
    shade = static_cast<std::uint8_t>(shade + 60);
    Load(0, {0, 0, kWidth, kHeight}, {shade, 0, 255});
    const auto fill = [&](EffectParams& p) {
      // Reset first, so nothing from an earlier arming is left, and the case's own settings come
      // last.
      p = EffectParams{};
      p.durationMs = kDurationMs;
      c.fill(p);
    };
    ASSERT_TRUE(c.screen ? ArmScreen(*c.screen, fill) : ArmObject(c.object, 3, fill));
    // The clock is set before the commit, so the start is checked with no time elapsed.
    At(base);
    CommitAndCompose();
    EXPECT_TRUE(Eventually([&](const DisplayManager& d) { return Shows(d, c, c.atStart); }));
    At(base + kDurationMs / 2);
    EXPECT_TRUE(Eventually([&](const DisplayManager& d) { return Shows(d, c, c.atHalf); }));
    At(base + kDurationMs);
    // The checks below read m directly, so they have to come after this wait for the workers.
    EXPECT_TRUE(AllEnded());
    if (c.screen) {
      const ScreenEffect& e = m.screenEffect;
      EXPECT_EQ(e.kind, EF_KIND_NONE);
      EXPECT_EQ(e.progress, 255);
      EXPECT_EQ(ToneOf(e), Tone{}) << "the tone is neutral again";
      EXPECT_EQ(m.transitionKind, kNoTransition);
      EXPECT_EQ(m.frame.screenEffectRunning, 0);
    } else {
      EXPECT_EQ(m.objArray[3].effect.kind, EF_KIND_NONE);
      EXPECT_EQ(m.objArray[3].effect.progress, 255);
      EXPECT_EQ(m.objArray[3].effect.runningEffects, 0);
    }
    EXPECT_TRUE(TestFrameFlags(m, frame_flag::kFrameRequested)) << "the end asks for a frame";
    EXPECT_FALSE(TestFrameFlags(m, frame_flag::kWorkerDirty));
    ASSERT_TRUE(Compose());
    // Starts the next family well after this one's end, and the clock never runs backwards.
    base += 10 * kDurationMs;
  }
}

TEST_F(TransitionFamilies, AColourFlashRisesToItsTargetsAndFallsBackToNeutral) {
  Load(0, {0, 0, kWidth, kHeight}, {0, 0, 255});
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Color, [](EffectParams& p) {
    p.durationMs = kDurationMs;
    p.kind = EF_KIND_ALPHA;
    // Only green light and red saturation have targets; the other fields are neutral.
    p.tone = Tone{0, 40, 0, 0, 0, 0, 150, 100, 100};
  }));
  CommitAndCompose();
  struct Step {
    int ms;
    int progress;  // the old picture until the middle, the new one from there
    int saiR;
    int lightG;
  };
  // While rising, the share is twice the weight: w 63 gives 100 + 50 * 126 / 255 = 124 and 40 *
  // 126 / 255 = 19.
  const Step steps[] = {
      {250, 1, 124, 19},    // w 63
      {500, 1, 149, 39},    // w 127: almost the targets
      {750, 255, 124, 19},  // w 191
  };
  for (const Step& step : steps) {
    At(step.ms);
    EXPECT_TRUE(Eventually([&](const DisplayManager& d) {
      const ScreenEffect& e = d.screenEffect;
      return e.progress == step.progress && e.saiR == step.saiR && e.lightG == step.lightG;
    })) << step.ms;
    EXPECT_EQ(m.screenEffect.lightR, 0) << "a value without a target of its own stays";
  }
  // At w 252 both values are back at neutral: the flash is over before its duration.
  At(990);
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(ToneOf(m.screenEffect), Tone{});
}

TEST_F(TransitionFamilies, AMaskMoveWhoseStartIsItsEndEndsAtItsFirstStep) {
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::MskMove, [](EffectParams& p) {
    MaskMove(p);
    // Has to follow MaskMove, which sets another end position.
    p.maskX = p.maskStartX, p.maskY = p.maskStartY;
    p.durationMs = kDurationMs;
  }));
  CommitAndCompose();
  // The clock has not moved since the commit, so the duration cannot be what ended it.
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(m.transitionKind, kNoTransition);
}

TEST_F(TransitionFamilies, ASupersededVerticalMaskMoveStillWritesItsEndState) {
  const auto vertical = [](EffectParams& p) {
    MaskMove(p);
    p.maskX = 0;  // start x = end x
    p.durationMs = kDurationMs;
  };
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::MskMove, 3, vertical));
  CommitAndCompose();
  At(300);
  // 50 * 300 / 1000 = 15 shows that the first move is really under way before it is overtaken.
  ASSERT_TRUE(Eventually([](const DisplayManager& d) { return d.objArray[3].effect.maskY == 15; }));
  // Arming a second transition on the same object is what ends the first; the clock stays at 300.
  // The second does not start until the commit below.
  ASSERT_TRUE(ArmObject(ObjTransitionWorkerKind::Alpha, 3, [](EffectParams& p) {
    p.kind = EF_KIND_ALPHA;
    p.durationMs = kDurationMs;
  }));
  EXPECT_TRUE(Eventually([](const DisplayManager& d) { return d.frame.runningEffectCount == 0; }));
  EXPECT_EQ(m.objArray[3].effect.kind, EF_KIND_NONE) << "its mask x is at its end";
  EXPECT_EQ(m.objArray[3].effect.progress, 255);
  CommitAndCompose();
  EXPECT_EQ(m.objArray[3].effect.progress, 0) << "the successor starts from the end state";
}

TEST_F(TransitionFamilies, ACommitDuringATransitionBlendsFromTheRunningOnesEndPicture) {
  // Blue comes first, so {0, 0, 255} is red.
  constexpr Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0};
  Load(0, {0, 0, 32, 16}, kRed);
  Commit();
  ASSERT_TRUE(Compose());
  const auto fade = [](EffectParams& p) {
    p.kind = EF_KIND_ALPHA;
    p.tone = Tone{};
    p.durationMs = kDurationMs;
  };
  Load(0, {0, 0, 32, 16}, kGreen);
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, fade));
  CommitAndCompose();
  At(500);
  // Without this wait the second transition could be armed before the first had reached its
  // middle.
  ASSERT_TRUE(Eventually([](const DisplayManager& d) { return d.screenEffect.progress == 127; }));

  Load(0, {0, 0, 32, 16}, kBlue);
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, fade));
  CommitAndCompose();
  EXPECT_EQ(testing::PixelOf(m.snapshotSurface, 4, 4), kGreen)
      << "the old picture of the second is the first one's end picture";
  // The second does not begin at 0: it takes over at 128, just after the first stood at 127.
  EXPECT_EQ(m.screenEffect.progress, 128);
  // progress 128 of blue over green: each channel g + ((b - g) * 128 >> 8).
  EXPECT_EQ(FramePixel(4, 4), (Bgr{127, 127, 0}));
  // The second was committed at 500 and lasts 1000 ms.
  At(1500);
  EXPECT_TRUE(AllEnded());
  ASSERT_TRUE(Compose());
  EXPECT_EQ(FramePixel(4, 4), kBlue);
}

TEST_F(TransitionFamilies, AMaskSlotReplacedWhileItsTransitionRunsChangesTheNextFrame) {
  constexpr Bgr kRed{0, 0, 255}, kBlue{255, 0, 0};
  const auto maskOf = [](std::uint8_t value) {
    const std::vector<std::uint8_t> values(32 * 16, value);
    MaskImage mask;
    // An ASSERT macro returns void and so cannot be used in a lambda that returns a mask.
    EXPECT_TRUE(DecodeMsk0(mask, testing::EncodeMsk0(32, 16, values)));
    return mask;
  };
  m.maskSlots[1].maskImage = maskOf(0);
  Load(0, {0, 0, 32, 16}, kRed);
  Commit();
  ASSERT_TRUE(Compose());
  Load(0, {0, 0, 32, 16}, kBlue);
  ASSERT_TRUE(ArmScreen(TransitionWorkerKind::Alpha, [](EffectParams& p) {
    p.kind = EF_KIND_MSK;
    p.tone = Tone{};
    p.maskNo = 1;
    p.maskX = p.maskY = 0;
    p.maskSharpness = 0;
    // So slow that one step of progress takes about 392 ms.
    p.durationMs = 100000;
  }));
  CommitAndCompose();
  EXPECT_EQ(FramePixel(4, 4), kRed) << "mask value 0 at progress 0 shows the old picture";
  {
    // Release and replacement happen under one hold of the lock, so nobody who takes it sees the
    // slot in between.
    CountedLockHold hold(m.drawLock);
    ReleaseMaskImage(m.maskSlots[1].maskImage);
    m.maskSlots[1].maskImage = maskOf(255);
  }
  At(2000);  // progress trunc(2000 * 255 / 100000) = 5: w = 255 + 10 - 255 = 10 for mask value 255
  ASSERT_TRUE(Eventually([](const DisplayManager& d) { return d.screenEffect.progress == 5; }));
  SetFrameFlags(m, frame_flag::kFrameRequested);
  ASSERT_TRUE(Compose());
  // Weight 10 of blue over red: r 255 + ((0 - 255) * 10 >> 8), b (255 * 10) >> 8.
  EXPECT_EQ(FramePixel(4, 4), (Bgr{9, 0, 245}));
}

// The whole road of a cross-fade half-way: the frame painted in software into the headless window
// and captured as the player would see it equals the blend formula at every pixel.
TEST(TransitionCapture, AHalfWayCrossFadeIsTheBlendFormulaPixelForPixel) {
  constexpr int kW = 24, kH = 10;
  testing::TempFolder folder;
  const std::string file = (folder / "half.png").string();
  platform::HeadlessScript script;
  // Both actions are due at 0, but they wait for the message loop, which is not run until the
  // half-way frame is composed.
  script.actions = {{.atMs = 0, .kind = platform::PlayerActionKind::Capture, .file = file},
                    {.atMs = 0, .kind = platform::PlayerActionKind::Close}};
  auto window = platform::CreateHeadlessWindowSystem(script, [](std::string_view) {});
  ASSERT_TRUE(window->CreateMainWindow("t", kW, kH, 0));
  window->Show();
  testing::FakeClockSource clock;
  Engine engine{clock};
  engine.presentation.useDirectX = 0;
  engine.layout.pictureRect = {0, 0, kW, kH};
  DisplayManager& m = engine.displayManager;
  InitDisplayScene(m, window.get(), kW, kH, {1, 2, 1, 1, 2});
  StartScaledClock(engine.effectClock);
  const testing::Picture before = testing::Gradient(kW, kH, false);
  testing::Picture after = before;
  // Blue becomes 255 minus the old red, green the old blue and red the old green, so the channels
  // move by different amounts, up and down.
  for (Bgr& p : after.pixels) p = {static_cast<std::uint8_t>(255 - p.r), p.b, p.g};
  const auto load = [&](const testing::Picture& picture) {
    ObjState* back = BeginObjectChange(m, 0);
    ClearObjState(*back);
    SetOwnedImage(*back, std::make_unique<ImageSurface>(testing::PackedOf(picture)));
    back->destRect = {0, 0, kW, kH};
    back->srcRect = {0, 0, kW, kH};
    m.objArray[0].visibleRequested = 1;
  };
  const auto compose = [&] {
    SetClockValue(m.frameClock, 1000);
    return ComposeFrame(m);
  };
  // The first commit shows the old picture with no transition; the second sets kSnapshotTransition
  // once the worker is armed.
  std::uint8_t pending = 0;
  load(before);
  CommitDisplay(m, pending);
  ASSERT_TRUE(compose());
  load(after);
  ASSERT_TRUE(ArmEffectWorker(
      m,
      [](EffectParams& p) {
        p.starterProc = 0;
        p.kind = EF_KIND_ALPHA;
        p.tone = Tone{};
        p.durationMs = 1000;
      },
      MakeTransitionWorker(m, TransitionWorkerKind::Alpha)));
  pending = kSnapshotTransition;
  CommitDisplay(m, pending);
  ASSERT_TRUE(compose());
  // The first millisecond at which the weight is 128: 501 * 0.255 is still below it.
  clock.nowMs = 502;  // w = trunc(502 * 0.255) = 128
  for (int i = 0; i < 2000; ++i) {
    {
      // The lock is let go before each sleep, so the worker can take it and move on.
      CountedLockHold hold(m.drawLock);
      if (m.screenEffect.progress == 128) break;
    }
    SleepMs(1);
  }
  ASSERT_EQ(m.screenEffect.progress, 128);
  SetFrameFlags(m, frame_flag::kFrameRequested);
  ASSERT_TRUE(compose());

  window->SetEventHandler([&](const platform::WindowEvent& e) {
    // Without this the loop would not end when the script closes the window.
    if (e.kind == platform::EventKind::Close) window->PostQuit(0);
  });
  window->RunMessageLoop();
  // The transition is only half done and its worker still runs, so it is stopped before the
  // presenter is closed and the scene goes away.
  StopEffectWorkers(m);
  ClosePresenter(engine.presenter);

  const testing::PngPixels shot = testing::ReadPng(file);
  ASSERT_EQ(shot.width, kW);
  ASSERT_EQ(shot.height, kH);
  // Rounds down in both directions: 0 to 1 stays at 0, while 1 to 0 gives 1 - 1 = 0. Dividing by
  // 256 would leave that one at 1.
  const auto blend = [](int d, int s) { return d == s ? d : d + (((s - d) * 128) >> 8); };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Bgr o = before.At(x, y), n = after.At(x, y);
      // Packed with red in the high byte and blue in the low one, to match the pixels read from
      // the PNG.
      const std::uint32_t expected = std::uint32_t(blend(o.r, n.r)) << 16 |
                                     std::uint32_t(blend(o.g, n.g)) << 8 |
                                     std::uint32_t(blend(o.b, n.b));
      ASSERT_EQ(shot.rgb[static_cast<std::size_t>(y * kW + x)], expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace ruvo
