// The frame and pattern animation threads on the effect scene's fake clock: which frame or
// pattern is shown at each time, the speed settings, holding still during a full-screen
// transition, the end of a once playback, playlists and the counts the threads keep.
#include "graphics/animation_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/frame_pack_writer.h"
#include "graphics/effect_scene.h"
#include "graphics/load_state.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::Bgr;

constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kGreen{0, 255, 0};
constexpr Bgr kBlue{255, 0, 0};
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kGrey{128, 128, 128};

struct Frame {
  Bgr colour;
  std::uint32_t durationMs;
};

class AnimationThreads : public testing::EffectScene {
 protected:
  AnimationThreads() {
    m.animation.services.resolvePack = [this](std::string_view name) {
      return std::optional<FramePackLocation>(
          FramePackLocation{temp / std::string(name), 0, std::nullopt});
    };
  }

  // A pack of 4 x 4 frames of one colour each.
  FramePackLocation WritePack(const std::string& name, const std::vector<Frame>& frames,
                              std::uint32_t loopFrame = 0) {
    std::vector<tools::PackFrame> packed;
    for (const Frame& f : frames) {
      packed.push_back(
          {testing::EncodeCg00({4, 4, std::vector<Bgr>(16, f.colour), {}}), f.durationMs});
    }
    const tools::Bytes bytes = tools::EncodeFramePack(packed, loopFrame);
    testing::WriteText(temp / name, std::string(bytes.begin(), bytes.end()));
    return {temp / name, 0, std::nullopt};
  }

  // As a play command does: frame 0 as object n's new back picture, shown at the next commit, the
  // mode set (and whatever `adjust` sets), the thread started; then the commit and its frame. The
  // go's time is the clock's now.
  void Play(int n, const FramePackLocation& pack, std::uint8_t mode,
            const std::function<void(ObjState&)>& adjust = {}) {
    ImageSurface frame;
    ASSERT_TRUE(LoadPackedFrame(engine.imageManager, frame, pack, 0));
    {
      CountedLockHold hold(m.drawLock);
      ObjState* back = BeginObjectChange(m, n);
      ClearObjState(*back);
      const int w = frame.header->width, h = frame.header->height;
      SetOwnedImage(*back, std::make_unique<ImageSurface>(std::move(frame)));
      ResetLoadedState(*back, w, h, nullptr);
      back->isFramePack = 1;
      back->frameAnimation.aniMode = mode;
      if (adjust) adjust(*back);
      m.objArray[n].visibleRequested = 1;
    }
    ASSERT_TRUE(StartFrameAnimation(m, n, pack));
    CommitAndCompose();
  }

  static const ObjState& Shown(const DisplayManager& d, int n) {
    const DisplayObject& o = d.objArray[n];
    return HoldsPicture(o.back) ? o.back : o.front;
  }
  static Bgr Colour(const ObjState& s) {
    return HoldsPicture(s) ? testing::PixelOf(*s.image, 0, 0) : Bgr{1, 2, 3};
  }

  // Object n shows frame `frame`, in `colour`, once its thread has got there; the frame is then
  // composed, so that the thread may put in the next.
  bool ShowsFrame(int n, int frame, Bgr colour) {
    const bool shows = Eventually([&](const DisplayManager& d) {
      const ObjState& s = Shown(d, n);
      return s.frameAnimation.aniFrame == frame && Colour(s) == colour;
    });
    Tick();
    return shows;
  }
  void Tick() {
    RequestFrameForWorkers(m);
    Compose();
  }
  // Every animation thread has taken a look at the clock's present time.
  void Look() {
    const std::uint64_t before = m.animation.cycles.load();
    NotifyAnimationChange(m);
    ASSERT_TRUE(Eventually([&](const DisplayManager& d) { return d.animation.cycles > before; }));
  }
  std::uint32_t Now() { return EffectClockMs(m); }
  bool NoThreadLeft() {
    return Eventually([](const DisplayManager& d) {
      return d.workers.liveWorkerCount.load() == 0 && d.frame.armedWorkerCount.load() == 0;
    });
  }
  void StopAnimation(int n) {
    {
      CountedLockHold hold(m.drawLock);
      DisplayObject& o = m.objArray[n];
      (HoldsPicture(o.back) ? o.back : o.front).frameAnimation.aniMode = 0;
    }
    NotifyAnimationChange(m);
    ASSERT_TRUE(NoThreadLeft());
  }

  testing::TempFolder temp;
};

// Frame 0 came with the play command; the thread shows frame 1 at its first step and every frame
// for its own time after that; loop playback goes on at the loop frame.
TEST_F(AnimationThreads, EachFrameStaysItsOwnTimeAndLoopPlaybackRestarts) {
  const FramePackLocation pack = WritePack("three.pak", {{kRed, 100}, {kGreen, 200}, {kBlue, 300}});
  Play(1, pack, 2);
  EXPECT_EQ(m.frame.armedWorkerCount.load(), 0);
  EXPECT_EQ(m.frame.runningEffectCount.load(), 0) << "an animation is no running effect";
  EXPECT_EQ(m.workers.liveWorkerCount.load(), 1);
  At(1);
  ASSERT_TRUE(ShowsFrame(1, 1, kGreen));
  At(200);
  Look();
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniFrame, 1) << "frame 1 stays 200 ms";
  At(201);
  ASSERT_TRUE(ShowsFrame(1, 2, kBlue));
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniWrapped, 1) << "the next frame is the loop frame";
  At(501);
  ASSERT_TRUE(ShowsFrame(1, 0, kRed));
  At(601);
  ASSERT_TRUE(ShowsFrame(1, 1, kGreen));
  StopAnimation(1);
  EXPECT_EQ(Colour(Shown(m, 1)), kGreen) << "the last frame shown stays";
}

TEST_F(AnimationThreads, TheSpeedSettingsScaleEveryFrameAndNeverStopTime) {
  const FramePackLocation pack = WritePack("three.pak", {{kRed, 100}, {kGreen, 200}, {kBlue, 300}});
  const struct {
    double factor;
    std::int32_t offsetMs;
    std::uint32_t frameOneMs;  // how long frame 1 stays
  } cases[] = {
      {2.0, 0, 100},  {0.5, 0, 400}, {1.0, -150, 50},
      {1.0, -250, 1}, {0.0, 0, 200}, {-2.0, 0, 200},  // no speed, or a backward one, counts as 1
      {1.0e6, 0, 1},                                  // frames shorter than a millisecond last one
  };
  for (const auto& c : cases) {
    const std::uint32_t t0 = Now();
    Play(2, pack, 2, [&](ObjState& s) {
      s.frameAnimation.aniSpeedFactor = c.factor;
      s.frameAnimation.aniSpeedOffsetMs = c.offsetMs;
    });
    At(t0 + 1);
    ASSERT_TRUE(ShowsFrame(2, 1, kGreen)) << c.factor << " " << c.offsetMs;
    At(t0 + c.frameOneMs);
    Look();
    EXPECT_EQ(Shown(m, 2).frameAnimation.aniFrame, 1) << c.factor << " " << c.offsetMs;
    At(t0 + c.frameOneMs + 1);
    EXPECT_TRUE(ShowsFrame(2, 2, kBlue)) << c.factor << " " << c.offsetMs;
    StopAnimation(2);
    At(Now() + 1000);
  }
}

// While a full-screen transition runs nothing moves, and the time it ran does not count: the frame
// that was due comes as long after it as it had left.
TEST_F(AnimationThreads, AFullScreenTransitionHoldsTheAnimationWithoutLateness) {
  const FramePackLocation pack = WritePack("three.pak", {{kRed, 100}, {kGreen, 200}, {kBlue, 300}});
  Play(1, pack, 1);
  At(1);
  ASSERT_TRUE(ShowsFrame(1, 1, kGreen));
  At(50);
  m.frame.screenEffectRunning = 1;
  Look();
  At(1050);
  Look();
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniFrame, 1);
  m.frame.screenEffectRunning = 0;
  Look();
  At(1200);
  Look();
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniFrame, 1) << "150 ms of frame 1 were left at the hold";
  At(1201);
  ASSERT_TRUE(ShowsFrame(1, 2, kBlue));
  // The once playback ends on its last frame, and its thread with it.
  ASSERT_TRUE(NoThreadLeft());
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniMode, 0);
  EXPECT_EQ(Colour(Shown(m, 1)), kBlue);
}

// Skip mode holds the animation of an object the script made skippable, as a transition does; the
// others play on.
TEST_F(AnimationThreads, SkipModeHoldsASkippableObjectWithoutLateness) {
  const auto skipping = std::make_shared<std::atomic<bool>>(false);
  m.animation.services.skipModeOn = [skipping] { return skipping->load(); };
  const FramePackLocation pack = WritePack("three.pak", {{kRed, 100}, {kGreen, 200}, {kBlue, 300}});
  {
    CountedLockHold hold(m.drawLock);
    m.objArray[1].aniSkippable = 1;
  }
  Play(1, pack, 1);
  At(1);
  ASSERT_TRUE(ShowsFrame(1, 1, kGreen));
  At(50);
  *skipping = true;
  Look();
  At(1050);
  Look();
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniFrame, 1) << "held while skipping";
  *skipping = false;
  Look();
  At(1200);
  Look();
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniFrame, 1) << "150 ms of frame 1 were left at the hold";
  At(1201);
  ASSERT_TRUE(ShowsFrame(1, 2, kBlue));
  ASSERT_TRUE(NoThreadLeft());

  *skipping = true;
  const std::uint32_t t0 = Now();
  Play(2, pack, 1);
  At(t0 + 1);
  ASSERT_TRUE(ShowsFrame(2, 1, kGreen));
  At(t0 + 201);
  EXPECT_TRUE(ShowsFrame(2, 2, kBlue)) << "an object not skippable plays on while skipping";
  EXPECT_TRUE(NoThreadLeft());
}

// Its last step came before the compositor had taken the frame before: the last frame is put in
// all the same, as soon as the compositor has.
TEST_F(AnimationThreads, AOncePlaybackEndsShowingItsLastFrameEvenWhenItCameLate) {
  Play(1, WritePack("three.pak", {{kRed, 10}, {kGreen, 10}, {kBlue, 10}}), 1);
  At(1);
  ASSERT_TRUE(Eventually([](const DisplayManager& d) { return Colour(Shown(d, 1)) == kGreen; }));
  At(100);
  Look();
  EXPECT_EQ(Colour(Shown(m, 1)), kGreen) << "the frame shown waits for the compositor";
  EXPECT_EQ(Shown(m, 1).frameAnimation.aniMode, 0);
  Tick();
  EXPECT_TRUE(ShowsFrame(1, 2, kBlue));
  EXPECT_TRUE(NoThreadLeft());
}

TEST_F(AnimationThreads, APlaylistPlaysEachEntryItsPassesFromItsLoopFrame) {
  WritePack("a.pak", {{kRed, 10}, {kGreen, 10}, {kBlue, 10}}, 1);
  WritePack("b.pak", {{kWhite, 10}, {kGrey, 10}}, 1);
  WritePack("c.pak", {{kRed, 10}, {kWhite, 10}}, 0);
  const FramePackLocation a{temp / "a.pak", 0, std::nullopt};
  const std::uint32_t t0 = Now();
  Play(3, a, 1, [](ObjState& s) {
    FrameAnimationState& f = s.frameAnimation;
    const char* names[] = {"a.pak", "b.pak", "c.pak"};
    const std::uint32_t passes[] = {2, 1, 1};
    for (int i = 0; i < 3; ++i) {
      std::copy_n(names[i], 6, f.aniListNames[i].data());
      f.aniListCounts[i] = passes[i];
    }
  });
  // a1 a2, a1 a2 (entry 0 twice, again from its loop frame), b1, c0 c1: the end on c's last frame.
  const std::vector<Bgr> expected{kGreen, kBlue, kGreen, kBlue, kGrey, kRed, kWhite};
  std::vector<Bgr> shown;
  for (std::uint32_t step = 0; step < 20; ++step) {
    At(t0 + 1 + 10 * step);
    ASSERT_TRUE(Eventually([&](const DisplayManager& d) {
      return Shown(d, 3).framePresented != 0;
    })) << "step "
        << step;
    shown.push_back(Colour(Shown(m, 3)));
    const bool ended = Shown(m, 3).frameAnimation.aniMode == 0;
    Tick();
    if (ended) break;
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Shown(m, 3).frameAnimation.aniListEntry, 2);
  EXPECT_EQ(std::string(Shown(m, 3).fileName.data()), "c.pak");
  EXPECT_TRUE(NoThreadLeft());
}

TEST_F(AnimationThreads, APackOfOneFrameEndsItsThreadAtTheGo) {
  Play(1, WritePack("one.pak", {{kBlue, 100}}), 2);
  EXPECT_TRUE(NoThreadLeft());
  EXPECT_EQ(Colour(Shown(m, 1)), kBlue);
}

TEST_F(AnimationThreads, ANewerAnimationOnTheStateEndsTheArmedOne) {
  const FramePackLocation pack = WritePack("two.pak", {{kRed, 10}, {kGreen, 10}});
  {
    CountedLockHold hold(m.drawLock);
    BeginArming(m);  // an effect command: the go waits for the next commit
    Load(1, {0, 0, 4, 4}, kWhite);
  }
  ASSERT_TRUE(StartFrameAnimation(m, 1, pack));
  ASSERT_TRUE(StartFrameAnimation(m, 1, pack));
  ASSERT_TRUE(Eventually([](const DisplayManager& d) {
    return d.workers.liveWorkerCount.load() == 1 && d.frame.armedWorkerCount.load() == 1;
  })) << "the first leaves before the go";
  CommitAndCompose();
  EXPECT_EQ(m.frame.armedWorkerCount.load(), 0);
  StopAnimation(1);
}

TEST_F(AnimationThreads, AnUnreadablePackEndsItsThreadUncounted) {
  {
    CountedLockHold hold(m.drawLock);
    Load(1, {0, 0, 4, 4}, kWhite);
  }
  ASSERT_TRUE(StartFrameAnimation(m, 1, {temp / "missing.pak", 0, std::nullopt}));
  EXPECT_TRUE(NoThreadLeft());
}

class PatternThreads : public AnimationThreads {
 protected:
  // CG buffers 0, 1, 2 hold red, green and blue; object n gets patterns of them.
  void SetPatterns(int n, std::uint8_t mode, std::vector<AniPatEntry> patterns, bool shown = true) {
    CountedLockHold hold(m.drawLock);
    const Bgr colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) m.cgbArray[i].image = testing::SolidPacked(4, 4, colours[i]);
    ObjState* back = BeginObjectChange(m, n);
    ClearObjState(*back);
    PatternAnimationState& p = back->pattern;
    std::copy(patterns.begin(), patterns.end(), p.patEntries.begin());
    p.patCount = static_cast<std::uint16_t>(patterns.size());
    LinkFirstPattern(m, *back, true);
    p.patMode = mode;
    m.objArray[n].visibleRequested = shown ? 1 : 0;
  }
  // Pattern `index` shows when the thread has got there; the frame it asked for is composed.
  bool ShowsPattern(int n, int index, Bgr colour) {
    const bool shows = Eventually([&](const DisplayManager& d) {
      const ObjState& s = Shown(d, n);
      return s.pattern.patCurrent == index && Colour(s) == colour;
    });
    Compose();
    return shows;
  }
};

TEST_F(PatternThreads, OncePlaysThePatternsInTurnAndKeepsTheLast) {
  SetPatterns(4, 1, {{100, 0, 0}, {100, 1, 0}, {100, 2, 0}});
  ASSERT_TRUE(StartPatternAnimation(m, 4));
  CommitAndCompose();
  At(100);
  Look();
  EXPECT_EQ(Shown(m, 4).pattern.patCurrent, 0);
  At(101);
  ASSERT_TRUE(ShowsPattern(4, 1, kGreen));
  At(201);
  ASSERT_TRUE(ShowsPattern(4, 2, kBlue));
  At(301);
  ASSERT_TRUE(NoThreadLeft());
  EXPECT_EQ(Shown(m, 4).pattern.patMode, 0);
  EXPECT_EQ(Colour(Shown(m, 4)), kBlue);
}

TEST_F(PatternThreads, AOnceTableWhoseTimeRanOutUnseenEndsOnItsLastPattern) {
  SetPatterns(4, 1, {{100, 0, 0}, {100, 1, 0}, {100, 2, 0}});
  ASSERT_TRUE(StartPatternAnimation(m, 4));
  CommitAndCompose();
  SetFrameFlags(m, frame_flag::kDrawPending);  // script changes wait: the thread may not write
  At(1000);
  Look();
  EXPECT_EQ(Shown(m, 4).pattern.patCurrent, 0);
  ClearFrameFlags(m, frame_flag::kDrawPending);
  Look();
  ASSERT_TRUE(NoThreadLeft());
  EXPECT_EQ(Shown(m, 4).pattern.patCurrent, 2);
  EXPECT_EQ(Colour(Shown(m, 4)), kBlue);
}

TEST_F(PatternThreads, LoopSkipsTheFirstPassPatternsAfterTheFirstWrap) {
  SetPatterns(4, 2, {{100, 0, 1}, {100, 1, 0}, {100, 2, 0}});
  ASSERT_TRUE(StartPatternAnimation(m, 4));
  CommitAndCompose();
  const struct {
    std::uint32_t at;
    int index;
    Bgr colour;
  } steps[] = {{101, 1, kGreen}, {201, 2, kBlue}, {301, 1, kGreen}, {401, 2, kBlue}};
  for (const auto& s : steps) {
    At(s.at);
    ASSERT_TRUE(ShowsPattern(4, s.index, s.colour)) << s.at;
  }
  EXPECT_EQ(Shown(m, 4).pattern.patWrapped, 1);
}

// Unseen, a pattern's time does not run: it starts once the object is shown.
TEST_F(PatternThreads, AHiddenObjectsPatternWaitsUntilItIsShown) {
  SetPatterns(4, 2, {{100, 0, 0}, {100, 1, 0}}, false);
  ASSERT_TRUE(StartPatternAnimation(m, 4));
  CommitAndCompose();
  At(500);
  Look();
  EXPECT_EQ(Shown(m, 4).pattern.patCurrent, 0);
  {
    CountedLockHold hold(m.drawLock);
    m.objArray[4].visibleRequested = 1;
  }
  CommitAndCompose();
  Look();
  At(600);
  Look();
  EXPECT_EQ(Shown(m, 4).pattern.patCurrent, 0);
  At(601);
  EXPECT_TRUE(ShowsPattern(4, 1, kGreen));
}

}  // namespace
}  // namespace ruvo
