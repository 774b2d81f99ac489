/*
 * Drives the display from a script's changes to a presented frame: objects are loaded into their
 * back states, a commit requests a frame, and composing it draws the picture and presents it. The
 * first fixture calls the composer directly on a fake clock, so each frame attempt is
 * deterministic. The second runs the paint and tick threads on the same scene and checks how they
 * sleep, wake, suspend and stop. Separate tests cover the frame average and a software-painted
 * frame captured to a PNG. Pixels are read from the frame surface, and a counter in the device
 * callback tells how often a frame was really presented.
 */
#include "graphics/frame_cycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "base/time.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/presenter.h"
#include "graphics/surface_helpers.h"
#include "platform/gpu_presenter.h"
#include "platform/headless/headless_presenters.h"
#include "platform/headless/headless_window_system.h"
#include "script/engine.h"
#include "shell/directx_setting.h"
#include "shell/window_geometry.h"
#include "support/fake_clock_source.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using platform::Rect;
using testing::Bgr;

constexpr Bgr kBlack{0, 0, 0};
constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kGreen{0, 255, 0};
constexpr Bgr kBlue{255, 0, 0};
constexpr int kWidth = 32;
constexpr int kHeight = 16;

// A scene of 8 objects on a 32 x 16 picture, presented through the accelerated path of the headless
// backend, its frame clock moved by the test.
class FrameCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.presentation.useDirectX = 1;
    engine.layout.pictureRect = {0, 0, kWidth, kHeight};
    auto device = platform::CreateHeadlessGpuPresenter(
        {[] {
           return platform::Point{kWidth, kHeight};
         },
         [this](const platform::XrgbPicture&) { ++presented_; }});
    // The device is moved into the presenter, so the tests reach it only through the engine until
    // TearDown closes it.
    ASSERT_TRUE(StartPresenter(engine.presenter, *window_, std::move(device), kWidth, kHeight, 0,
                               kTextureGameSize));
    InitDisplayScene(m_, window_.get(), kWidth, kHeight, {4, 8, 2, 3, 6});
  }
  void TearDown() override { ClosePresenter(engine.presenter); }

  // A frame attempt `afterMs` after the previous one.
  bool Compose(int afterMs = 17) {
    // The default of 17 ms is one more than the 16 ms interval used below, since a frame must come
    // strictly later than the interval.
    clock_.nowMs += afterMs;
    return ComposeFrame(m_);
  }
  // A loading command: a picture of one colour in the back of object n, asked to be shown.
  void Load(int n, Rect at, Bgr colour) {
    ObjState* back = BeginObjectChange(m_, n);
    ASSERT_NE(back, nullptr);
    ClearObjState(*back);
    // The picture has the size of its target and is read from its own origin, so it is drawn
    // unscaled. Nothing reaches the screen until Disp commits the change.
    SetOwnedImage(*back, std::make_unique<ImageSurface>(
                             testing::SolidPacked(at.Width(), at.Height(), colour)));
    back->destRect = at;
    back->srcRect = {0, 0, at.Width(), at.Height()};
    m_.objArray[n].visibleRequested = 1;
  }
  void Show(int n, bool show) {
    MarkObjectChanged(m_, n);
    m_.objArray[n].visibleRequested = show;
  }
  void Disp(std::uint8_t transition = kNoTransition) {
    std::uint8_t pending = transition;
    CommitDisplay(m_, pending);
  }
  Bgr At(int x, int y) const { return testing::PixelOf(*m_.frameSurface, x, y); }

  // Declared before the engine, which is built from it, so the clock is also destroyed after the
  // engine.
  testing::FakeClockSource clock_;
  Engine engine{clock_};
  DisplayManager& m_ = engine.displayManager;
  std::unique_ptr<platform::WindowSystem> window_ =
      platform::CreateHeadlessWindowSystem(platform::HeadlessScript{}, [](std::string_view) {});
  // Atomic because the paint thread of the threaded tests counts here while the test reads it.
  std::atomic<int> presented_{0};
};

TEST_F(FrameCycle, TwoCommandsAndACommitGiveOneFrameShowingBoth) {
  Load(0, {0, 0, 16, 16}, kRed);
  Load(1, {16, 0, 32, 16}, kBlue);
  EXPECT_FALSE(Compose()) << "nothing is shown before the commit";
  Disp();
  EXPECT_TRUE(Compose());
  EXPECT_EQ(presented_, 1);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(31, 15), kBlue);
  // The first frame used up the request, so a later attempt finds nothing to draw and presents
  // nothing.
  EXPECT_FALSE(Compose());
  EXPECT_EQ(presented_, 1);
}

// Rectangles a script can set anywhere in the 32-bit range are composed without overflow (or a
// trapping division); a picture drawn 2^32 - 1 pixels wide from 8 covers the whole frame.
TEST_F(FrameCycle, ExtremeScriptRectanglesAreComposedAndClipped) {
  constexpr int kMin = INT_MIN, kMax = INT_MAX;
  // The first case pairs a target width of INT_MIN with a source width of -1, whose quotient of
  // 2^31 does not fit an int. In the second, x = 0 lies 2^31 pixels into a target 2^32 - 1 wide,
  // which maps to about source pixel 4 of 8, hence green. The last two lie wholly outside the
  // frame, so only the background shows at the origin.
  const struct {
    Rect dest, src;
    Bgr at00;
  } cases[] = {
      {{0, 0, kMin, 8}, {0, 0, -1, 8}, kBlack},
      {{kMin, kMin, kMax, kMax}, {0, 0, 8, 8}, kGreen},
      {{kMax - 2, kMax - 2, kMax, kMax}, {0, 0, 2, 2}, kBlack},
      {{kMin, kMin, kMin + 2, kMin + 2}, {kMax - 2, kMax - 2, kMax, kMax}, kBlack},
  };
  for (const auto& c : cases) {
    Load(0, {0, 0, 8, 8}, kGreen);
    // Set after Load, which would otherwise overwrite both rectangles with sane ones.
    m_.objArray[0].back.destRect = c.dest;
    m_.objArray[0].back.srcRect = c.src;
    // An ordinary object drawn after the extreme one proves that the rest of the frame is still
    // composed.
    Load(1, {24, 8, 32, 16}, kBlue);
    // The whole screen is redrawn in each round, so a pixel left over from the previous case
    // cannot satisfy the check.
    InvalidateScreenRect(m_, m_.screenRect);
    Disp();
    ASSERT_TRUE(Compose()) << c.dest.left << "," << c.dest.right;
    EXPECT_EQ(At(0, 0), c.at00) << c.dest.left << "," << c.dest.right;
    EXPECT_EQ(At(31, 15), kBlue) << c.dest.left << "," << c.dest.right;
  }
}

TEST_F(FrameCycle, ACommandBeforeTheFrameIsTakenCancelsTheRequestUntilTheNextCommit) {
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  // This change comes after the commit but before any frame, so the request is withdrawn and a
  // half-finished scene never shows. Waiting longer does not bring it back; only the second commit
  // does.
  Load(1, {16, 0, 32, 16}, kBlue);
  EXPECT_FALSE(Compose());
  EXPECT_FALSE(Compose());
  Disp();
  EXPECT_TRUE(Compose());
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(31, 15), kBlue);
}

TEST_F(FrameCycle, WhileLockedNothingIsComposedThenOneFrameHoldsEverything) {
  m_.dispLocked = 1;
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  Load(1, {16, 0, 32, 16}, kBlue);
  Disp();
  // 300 ms go by on the frame clock, far beyond any interval used here, so it is the lock that
  // holds the frames back.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Compose(100));
  m_.dispLocked = 0;
  EXPECT_TRUE(Compose());
  // Two commits were made under the lock, yet they leave a single request behind.
  EXPECT_FALSE(Compose());
  EXPECT_EQ(presented_, 1);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(31, 15), kBlue);
}

TEST_F(FrameCycle, FramesAreMoreThanTheMinimumIntervalApart) {
  engine.presentation.minFrameIntervalMs = 16;
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  ASSERT_TRUE(Compose());
  Load(1, {16, 0, 32, 16}, kBlue);
  Disp();
  EXPECT_FALSE(Compose(5));
  // The attempts fall 5, 16 and 17 ms after the last frame. At exactly 16 the frame is still
  // refused, and a refused attempt does not restart the interval.
  EXPECT_FALSE(Compose(11)) << "16 ms after the last frame";
  EXPECT_TRUE(Compose(1));
}

TEST_F(FrameCycle, AHiddenObjectDisappearsInTheNextFrame) {
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  ASSERT_TRUE(Compose());
  Show(0, false);
  Disp();
  ASSERT_TRUE(Compose());
  EXPECT_EQ(At(0, 0), kBlack);
}

TEST_F(FrameCycle, AHiddenObjectWithAnEffectFadesOutThroughTheWorkSurface) {
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  ASSERT_TRUE(Compose());
  DisplayObject& o = m_.objArray[0];
  Show(0, false);
  // With an effect running, a hidden object is still drawn, blended towards what lies below it.
  // Progress 128 of 255 leaves roughly half of the red.
  o.effect.kind = EF_KIND_ALPHA;
  o.effect.progress = 128;
  o.effect.runningEffects = 1;
  Disp();
  ASSERT_TRUE(Compose());
  EXPECT_GT(At(0, 0).r, 0) << "half faded";
  EXPECT_LT(At(0, 0).r, 255);

  // The worker's last step: everything below shows again and the effect is complete.
  o.effect.progress = 255;
  // No command or commit announces this step, so the test does a worker's part itself: it marks
  // the object for redrawing and requests the frame.
  o.dirty = 1;
  SetFrameFlags(m_, frame_flag::kFrameRequested);
  ASSERT_TRUE(Compose());
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(m_.blitStatus, blit_status::kReplaced);
}

TEST_F(FrameCycle, ASecondSnapshotTransitionStartsFromTheFirstOnesEndPicture) {
  Load(0, {0, 0, 32, 16}, kRed);
  Disp();
  ASSERT_TRUE(Compose());
  // A cross-fade that stays at its start: the old picture is all that shows.
  m_.screenEffect.kind = EF_KIND_ALPHA;
  // Progress stays at 0 across both transitions, so the pixel on the frame surface shows which old
  // picture each one started from.
  m_.screenEffect.progress = 0;
  Load(0, {0, 0, 32, 16}, kGreen);
  Disp(kSnapshotTransition);
  ASSERT_TRUE(Compose());
  EXPECT_EQ(At(5, 5), kRed);

  Load(0, {0, 0, 32, 16}, kBlue);
  Disp(kSnapshotTransition);
  ASSERT_TRUE(Compose());
  // Green was never visible, because the first transition stood at its start. The second one must
  // therefore start from the picture the first was heading for, not from the red still on the
  // screen.
  EXPECT_EQ(At(5, 5), kGreen);
  // The new end picture waits in the work surface while the old one is shown.
  EXPECT_EQ(testing::PixelOf(*m_.workSurface, 5, 5), kBlue);
}

TEST_F(FrameCycle, ALinkedGroupAppearsTogetherThroughItsHeadsEffect) {
  Load(1, {0, 0, 16, 16}, kRed);
  Load(2, {16, 0, 32, 16}, kBlue);
  // Only the second object carries the link, and it has no effect of its own. If it were drawn
  // independently, blue would already show at the right edge in the first frame.
  m_.objArray[2].groupLinked = 1;
  DisplayObject& head = m_.objArray[1];
  head.effect.kind = EF_KIND_ALPHA;
  head.effect.progress = 0;
  head.effect.runningEffects = 1;
  Disp();
  ASSERT_TRUE(Compose());
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(At(31, 15), kBlack);

  // Full progress reveals both members in the same frame, although only the head is marked dirty.
  head.effect.progress = 255;
  head.dirty = 1;
  SetFrameFlags(m_, frame_flag::kFrameRequested);
  ASSERT_TRUE(Compose());
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(31, 15), kBlue);
  EXPECT_FALSE(m_.objArray[2].groupLinked) << "a complete group effect dissolves the group";
}

TEST_F(FrameCycle, AnArmedWorkerThatNeverStartsDoesNotStopDrawing) {
  Load(0, {0, 0, 16, 16}, kRed);
  engine.displayManager.frame.armedWorkerCount = 1;
  Disp();  // sets goFlag; the worker never takes it
  EXPECT_TRUE(Compose());
  EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(FrameCycle, TheTickRequestsAFrameForWorkersOnlyWhileNoScriptChangeWaits) {
  struct Case {
    std::uint32_t flags;
    bool requested;
  };
  namespace f = frame_flag;
  // A worker's change alone is enough for a request. A draw that is already pending, or a frame
  // already requested, blocks it, and without a worker's change there is nothing to ask for.
  const Case cases[] = {
      {f::kWorkerDirty, true},
      {f::kWorkerDirty | f::kDrawPending, false},
      {f::kWorkerDirty | f::kFrameRequested, false},
      {0, false},
  };
  for (const Case& c : cases) {
    m_.frameFlags = c.flags;
    EXPECT_EQ(RequestFrameForWorkers(m_), c.requested) << c.flags;
    if (c.requested) {
      // Comparing the whole word also proves that kWorkerDirty was cleared, so the same change is
      // not requested twice.
      EXPECT_EQ(m_.frameFlags.load(), f::kDrawPending | f::kTickPending | f::kFrameRequested);
    }
  }
}

// The frame cycle's threads on the fixture's scene; they end with the engine's workers.
class FrameCycleThreads : public FrameCycle {
 protected:
  void TearDown() override {
    // The order matters: the threads return only once the workers are stopped, so joining first
    // would hang, and they must be gone before the base class closes the presenter they draw to.
    // Some tests have already stopped the workers, so this may be a second call.
    engine.workers.Stop();
    for (std::thread& t : threads_) t.join();
    FrameCycle::TearDown();
  }
  // std::thread copies its arguments, so the manager has to be wrapped to reach the body as a
  // reference.
  void Start(void (*body)(DisplayManager&)) { threads_.emplace_back(body, std::ref(m_)); }
  // WaitFrameTaken on a thread of its own; `returned` turns true when it returns.
  std::thread WaitFrameTakenAside(std::atomic<bool>& returned) {
    // The thread writes to the caller's variable, so the caller must join it before that variable
    // goes out of scope.
    return std::thread([this, &returned] {
      WaitFrameTaken(m_);
      returned = true;
    });
  }
  // Whether `done` holds within five seconds.
  template <typename Done>
  static bool Eventually(Done done) {
    // This waits in real time, apart from the fake frame clock. The condition is evaluated once
    // more after the loop, so a change during the last sleep still counts.
    for (int i = 0; i < 5000 && !done(); ++i) SleepMs(1);
    return done();
  }
  // True only when all the given bits are set, not just one of them.
  bool Flags(std::uint32_t flags) { return (m_.frameFlags.load() & flags) == flags; }

  std::vector<std::thread> threads_;
};

TEST_F(FrameCycleThreads, TheSleepingPaintThreadComposesARequestOnceTheIntervalHasPassed) {
  Start(PaintThread);
  const int before = presented_;
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  // Real time passes while the frame clock stands still, so a frame here would mean the paint
  // thread measures its interval by something else.
  SleepMs(30);
  EXPECT_EQ(presented_, before) << "the frame clock has not passed the frame interval";
  clock_.nowMs += 17;
  ASSERT_TRUE(Eventually([&] { return presented_ > before; }));
  // The paint thread is still running and may compose again, so the surface is read under the draw
  // lock.
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(FrameCycleThreads, WaitFrameTakenReturnsWhenThePaintThreadTakesTheFrameOrOnStop) {
  Start(PaintThread);
  // Moved before the commit, so the interval is already over and the paint thread can take the
  // frame without the test moving the clock during the wait.
  clock_.nowMs += 17;
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  WaitFrameTaken(m_);
  EXPECT_FALSE(Flags(frame_flag::kFrameRequested));

  m_.dispLocked = 1;
  Disp();
  std::atomic<bool> returned{false};
  std::thread waiter = WaitFrameTakenAside(returned);
  SleepMs(20);
  EXPECT_FALSE(returned) << "a locked display takes no frame";
  // The display stays locked, so stopping the workers is the only thing left that can release the
  // waiter.
  engine.workers.Stop();
  waiter.join();
  EXPECT_TRUE(returned);
}

TEST_F(FrameCycleThreads, SuspendingCompositionEndsAWaitForTheFrameAndResumingComposesIt) {
  Start(PaintThread);
  clock_.nowMs += 17;
  m_.dispLocked = 1;
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  std::atomic<bool> returned{false};
  std::thread waiter = WaitFrameTakenAside(returned);
  SleepMs(20);
  EXPECT_FALSE(returned);
  SetCompositionSuspended(m_, true);
  EXPECT_TRUE(Eventually([&] { return returned.load(); })) << "no frame is taken while suspended";
  // Reached only if the expectation above failed; the stop frees the waiter, so the test reports a
  // failure instead of hanging in the join.
  if (!returned) engine.workers.Stop();
  waiter.join();

  const int before = presented_;
  // With the lock gone and the interval over, suspension alone keeps the held request from being
  // composed.
  m_.dispLocked = 0;
  SleepMs(20);
  EXPECT_EQ(presented_, before) << "nothing is composed while suspended";
  SetCompositionSuspended(m_, false);
  ASSERT_TRUE(Eventually([&] { return presented_ > before; })) << "the held request is composed";
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(At(0, 0), kRed);
}

// A device that is lost in the present after `loseNext` is set, until it is reset.
class LosingDevice final : public platform::GpuPresenter {
 public:
  explicit LosingDevice(std::unique_ptr<platform::GpuPresenter> inner) : inner_(std::move(inner)) {}
  int MaxTextureSize() const override { return inner_->MaxTextureSize(); }
  bool CreateTexture(int width, int height) override {
    return inner_->CreateTexture(width, height);
  }
  int TextureWidth() const override { return inner_->TextureWidth(); }
  int TextureHeight() const override { return inner_->TextureHeight(); }
  void UploadArea(const platform::FrameView& frame, const Rect& area) override {
    inner_->UploadArea(frame, area);
  }
  void UploadWhole(const platform::FrameView& frame) override { inner_->UploadWhole(frame); }
  bool Present(const platform::GpuDraw& draw) override {
    // The exchange disarms the switch, so one arming causes one loss. The loss itself lasts:
    // presents fail until Reset clears it.
    if (loseNext_.exchange(false)) lost_ = true;
    return !lost_ && inner_->Present(draw);
  }
  bool DeviceLost() const override { return lost_; }
  bool Reset() override {
    lost_ = false;
    return inner_->Reset();
  }
  platform::Point OutputSize() const override { return inner_->OutputSize(); }
  void ShowVideo(std::shared_ptr<const platform::XrgbPicture> picture, const Rect& dest) override {
    inner_->ShowVideo(std::move(picture), dest);
  }

  std::atomic<bool> loseNext_{false};

 private:
  std::unique_ptr<platform::GpuPresenter> inner_;
  std::atomic<bool> lost_{false};
};

TEST_F(FrameCycleThreads, ADeviceLostByAPresentOutsideThePaintThreadWakesItToRebuildTheDevice) {
  // The fixture has already started a presenter on its own device, which must be closed before
  // this one takes its place.
  ClosePresenter(engine.presenter);
  auto owned = std::make_unique<LosingDevice>(platform::CreateHeadlessGpuPresenter(
      {[] {
         return platform::Point{kWidth, kHeight};
       },
       [this](const platform::XrgbPicture&) { ++presented_; }}));
  // Taken before the pointer is moved. The object keeps its address, so the reference holds for as
  // long as the presenter owns the device.
  LosingDevice& device = *owned;
  ASSERT_TRUE(StartPresenter(engine.presenter, *window_, std::move(owned), kWidth, kHeight, 0,
                             kTextureGameSize));
  Start(PaintThread);
  clock_.nowMs += 17;
  Load(0, {0, 0, 16, 16}, kRed);
  Disp();
  WaitFrameTaken(m_);
  SleepMs(20);  // the paint thread sleeps: nothing is requested
  device.loseNext_ = true;
  {
    // As a screen shake presents from its worker.
    CountedLockHold present(m_.presentLock);
    RepaintFrame(m_, false);
  }
  EXPECT_TRUE(PresenterDeviceLost(engine.presenter));
  EXPECT_TRUE(Eventually([&] { return m_.repaintPending.load(); }))
      << "the paint thread posts the rebuild of the device";
}

TEST_F(FrameCycleThreads, AChangeOfTheWorkersWakesTheTickWhichRequestsAFrame) {
  StartScaledClock(engine.effectClock);
  Start(FrameTickThread);
  SleepMs(20);
  clock_.nowMs += 100;  // ticks that fall while nothing needs them request nothing
  SleepMs(20);
  EXPECT_FALSE(Flags(frame_flag::kFrameRequested));
  {
    // The flag is raised under the draw lock, and the lock is released before the wait below so
    // that it cannot hold up the tick.
    CountedLockHold hold(engine.drawLock);
    SetFrameFlags(m_, frame_flag::kWorkerDirty);
  }
  // Time goes on a millisecond at a time until the next tick.
  ASSERT_TRUE(Eventually([&] {
    clock_.nowMs += 1;
    return Flags(frame_flag::kFrameRequested | frame_flag::kTickPending);
  }));
  // The tick turned the worker's change into a request and took its flag away in doing so.
  EXPECT_FALSE(Flags(frame_flag::kWorkerDirty));
  StopClock(engine.effectClock);
}

TEST(FrameStatistics, TheAverageStaysZeroUntilMoreThanAHundredFramesWereCounted) {
  FrameStatistics statistics;
  std::atomic<std::uint32_t> average{0};
  for (int i = 0; i < 100; ++i) CountFrameSample(statistics, 10, average);
  EXPECT_EQ(average, 0u);
  CountFrameSample(statistics, 10, average);
  // In whole numbers the average goes from 0 to 5, then from 5 to 7, as 7.5 is cut down.
  EXPECT_EQ(average, 7u) << "moved halfway to the mean of 10, twice";
  // 101 samples were counted so far, so 99 more make the 200 expected in the first window.
  for (int i = 0; i < 99; ++i) CountFrameSample(statistics, 10, average);
  EXPECT_EQ(statistics.windows[0].count, 200u);
  CountFrameSample(statistics, 10, average);
  EXPECT_EQ(statistics.windows[1].count, 0u) << "a window past 199 frames starts again";
}

// The whole road: composed, painted in software into the headless window, captured as a PNG.
TEST(ComposedFrameCapture, IsThePictureThePlayerSeesPixelForPixel) {
  testing::TempFolder folder;
  const std::string file = (folder / "frame.png").string();
  platform::HeadlessScript script;
  // Both actions are due at once, so the capture is listed ahead of the close that ends the
  // message loop.
  script.actions = {{.atMs = 0, .kind = platform::PlayerActionKind::Capture, .file = file},
                    {.atMs = 0, .kind = platform::PlayerActionKind::Close}};
  auto window = platform::CreateHeadlessWindowSystem(script, [](std::string_view) {});
  ASSERT_TRUE(window->CreateMainWindow("t", kWidth, kHeight, 0));
  window->Show();
  testing::FakeClockSource clock;
  Engine engine{clock};
  engine.presentation.useDirectX = 0;
  engine.layout.pictureRect = {0, 0, kWidth, kHeight};
  DisplayManager& m = engine.displayManager;
  // The three channels differ, so a swap of red and blue on the way to the PNG would be noticed.
  m.bgColor = {0x30, 0x20, 0x10};
  InitDisplayScene(m, window.get(), kWidth, kHeight, {1, 2, 1, 1, 2});
  const testing::Picture gradient = testing::Gradient(10, 6, true);
  ObjState* back = BeginObjectChange(m, 1);
  SetOwnedImage(*back, std::make_unique<ImageSurface>(testing::PackedOf(gradient)));
  back->destRect = {3, 2, 13, 8};
  back->srcRect = {0, 0, 10, 6};
  m.objArray[1].visibleRequested = 1;
  std::uint8_t pending = 0;
  CommitDisplay(m, pending);
  clock.nowMs += 17;
  ASSERT_TRUE(ComposeFrame(m));

  window->SetEventHandler([&](const platform::WindowEvent& e) {
    // Closing does not end the loop by itself here; without this quit, RunMessageLoop would not
    // return.
    if (e.kind == platform::EventKind::Close) window->PostQuit(0);
  });
  window->RunMessageLoop();
  ClosePresenter(engine.presenter);

  const testing::PngPixels shot = testing::ReadPng(file);
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Bgr p = testing::PixelOf(*m.frameSurface, x, y);
      // The PNG pixel has red in its high byte, so the background of blue 0x30, green 0x20 and red
      // 0x10 reads as 0x102030.
      EXPECT_EQ(shot.rgb[static_cast<std::size_t>(y * kWidth + x)],
                std::uint32_t{p.r} << 16 | p.g << 8 | p.b)
          << x << "," << y;
    }
  }
  EXPECT_EQ(testing::PixelOf(*m.frameSurface, 0, 0), (Bgr{0x30, 0x20, 0x10}));
  // Guards against comparing two empty pictures: (5, 4) lies inside the target of 3 to 13 by 2 to
  // 8 and shows gradient pixel (2, 2), while (0, 0) lies outside it.
  EXPECT_NE(testing::PixelOf(*m.frameSurface, 5, 4), (Bgr{0x30, 0x20, 0x10}));
}

}  // namespace
}  // namespace ruvo
