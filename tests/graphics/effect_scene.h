// A scene for the effect workers: 8 objects and 2 mask slots on a 32 x 16 picture, composed without
// a window, every clock of the engine on a fake counter that the test moves. The workers run on
// their own threads; a test arms them, commits, composes and then waits until a record shows what
// the clock's time asks for. A full-screen transition needs a new picture that differs from the
// old: over nothing, or onto the same picture, the compositor reports it complete at once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "graphics/effect_worker.h"
#include "graphics/frame_cycle.h"
#include "graphics/surface_helpers.h"
#include "graphics/transition_workers.h"
#include "script/engine.h"
#include "support/fake_clock_source.h"

namespace ruvo::testing {

class EffectScene : public ::testing::Test {
 protected:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 16;

  EffectScene() {
    engine.presentation.useDirectX = 1;  // no presenter: the frames are only composed
    InitDisplayScene(m, nullptr, kWidth, kHeight, {4, 8, 2, 3, 6});
    StartScaledClock(engine.effectClock);
  }
  ~EffectScene() override { StopEffectWorkers(m); }

  // Moves the clocks forward to `ms` since the scene was built. The effect clock takes a jump of
  // more than a second for a pause of the machine and does not count it: it is read on the way.
  void At(std::int64_t ms) {
    while (clock.nowMs < ms) {
      clock.nowMs = std::min<std::int64_t>(ms, clock.nowMs + 1000);
      ReadScaledClock(engine.effectClock);
    }
  }

  // Arms a full-screen transition worker as a command of process 0 does; its commit takes a
  // snapshot.
  bool ArmScreen(TransitionWorkerKind kind, const std::function<void(EffectParams&)>& fill) {
    const bool armed = ArmEffectWorker(
        m,
        [&](EffectParams& p) {
          p.starterProc = 0;
          fill(p);
        },
        MakeTransitionWorker(m, kind));
    if (armed) pendingDispKind = kSnapshotTransition;
    return armed;
  }
  bool ArmObject(ObjTransitionWorkerKind kind, int n,
                 const std::function<void(EffectParams&)>& fill, std::uint16_t process = 0) {
    return ArmEffectWorker(
        m,
        [&](EffectParams& p) {
          p.starterProc = process;
          fill(p);
        },
        MakeObjTransitionWorker(m, kind, n));
  }

  void Commit() { CommitDisplay(m, pendingDispKind); }
  // Composes a frame at once if one is requested (the frame clock is not the test's to move).
  bool Compose() {
    SetClockValue(m.frameClock, 1000);
    return ComposeFrame(m);
  }
  // Arms nothing more: commits, composes the first frame (which waits for the armed workers to
  // take their start) and leaves the workers free to write.
  void CommitAndCompose() {
    Commit();
    ASSERT_TRUE(Compose());
  }

  // Waits until `holds(m)` is true under drawLock; false after two seconds.
  template <class Holds>
  bool Eventually(Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      {
        CountedLockHold hold(m.drawLock);
        if (holds(m)) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Every worker has ended.
  bool AllEnded() {
    return Eventually([](const DisplayManager& d) {
      return d.frame.runningEffectCount.load() == 0 && d.frame.armedWorkerCount.load() == 0;
    });
  }

  // A picture of one colour in the back of object n, asked to be shown.
  void Load(int n, platform::Rect at, Bgr colour) {
    LoadPicture(n, at, SolidPacked(at.Width(), at.Height(), colour));
  }
  void LoadPicture(int n, platform::Rect at, ImageSurface picture) {
    ObjState* back = BeginObjectChange(m, n);
    ASSERT_NE(back, nullptr);
    ClearObjState(*back);
    SetOwnedImage(*back, std::make_unique<ImageSurface>(std::move(picture)));
    back->destRect = at;
    back->srcRect = {0, 0, at.Width(), at.Height()};
    m.objArray[n].visibleRequested = 1;
  }
  Bgr FramePixel(int x, int y) {
    CountedLockHold hold(m.drawLock);
    return PixelOf(*m.frameSurface, x, y);
  }

  FakeClockSource clock;
  Engine engine{clock};
  DisplayManager& m = engine.displayManager;
  std::uint8_t pendingDispKind = kNoTransition;
};

}  // namespace ruvo::testing
