// One frame of 64 objects that tween their opacity and their position at 1280x720: the step of
// every tween worker (its values for the frame's time, written under drawLock) and the composition
// of the frame, on one core. The workers are driven on the benchmark's thread, one step each per
// frame, as their own threads would do them between two frames. Target: under 4 ms a frame.
#include <memory>
#include <vector>

#include "graphics/frame_cycle.h"
#include "graphics/tween.h"
#include "ratio_reporter.h"
#include "script/engine.h"
#include "sprite_mask.h"
#include "stepped_clock.h"

namespace ruvo::bench {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSprites = 64;
constexpr int kSpriteSide = 96;

std::unique_ptr<ImageSurface> Picture(int w, int h, bool masked, int seed) {
  auto picture = std::make_unique<ImageSurface>();
  CreatePackedSurface(*picture, w, h, masked);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = GetPixelAddress(*picture, x, y);
      for (int c = 0; c < 3; ++c)
        px[c] = static_cast<std::uint8_t>((x * (3 + c) + y + seed) & 0xFF);
      if (masked) *GetMaskAddress(*picture, x, y) = SpriteMask(x, y, w, h);
    }
  }
  return picture;
}

struct Scene {
  SteppedClock clock;
  Engine engine{clock};
  DisplayManager& m = engine.displayManager;
  std::vector<std::unique_ptr<EffectWorker>> workers;
  std::uint32_t nowMs = 0;
  std::uint32_t phaseStartMs = 0;
  bool forward = true;
  static constexpr std::int32_t kPhaseMs = 3000;

  Scene() {
    engine.presentation.useDirectX = 1;  // no renderer: presentation costs nothing here
    InitDisplayScene(m, nullptr, kWidth, kHeight, {1, kSprites + 1, 1, kSprites + 1, kSprites + 1});
    Show(0, Picture(kWidth, kHeight, false, 0), {0, 0, kWidth, kHeight});
    for (int i = 0; i < kSprites; ++i) {
      const int x = 40 + (i % 16) * 74, y = 40 + (i / 16) * 160;
      Show(i + 1, Picture(kSpriteSide, kSpriteSide, true, i * 7),
           {x, y, x + kSpriteSide, y + kSpriteSide});
    }
    StartTweens();
  }

  // Every sprite fades out (or back in) and moves 300 pixels right (or back), easing out, over
  // kPhaseMs: every frame changes every sprite.
  void StartTweens() {
    CountedLockHold hold(m.drawLock);
    workers.clear();
    const int dx = forward ? 300 : -300;
    for (int n = 1; n <= kSprites; ++n) {
      const platform::Rect& at = m.objArray[n].front.destRect;
      EffectParams p;
      p.durationMs = kPhaseMs;
      p.targetAlpha = forward ? 0 : 255;
      Start(TweenKind::Alpha, n, p);
      p.destRect = {at.left + dx, at.top, at.right + dx, at.bottom};
      p.accelMode = 2;
      Start(TweenKind::PosDest, n, p);
    }
    phaseStartMs = nowMs;
    forward = !forward;
  }

  void Show(int n, std::unique_ptr<ImageSurface> picture, platform::Rect at) {
    DisplayObject& o = m.objArray[n];
    SetOwnedImage(o.front, std::move(picture));
    o.front.destRect = at;
    o.front.srcRect = {0, 0, at.Width(), at.Height()};
    o.visibleRequested = o.visibleNow = o.visibleBefore = 1;
  }

  // The hand-off and the go of a worker, without its thread.
  void Start(TweenKind kind, int n, const EffectParams& p) {
    std::unique_ptr<EffectWorker> w = MakeTweenWorker(m, kind, n);
    w->TakeOver(p);
    w->Go();
    workers.push_back(std::move(w));
  }

  // One frame; false when none was composed.
  bool Frame() {
    nowMs += 17;
    {
      CountedLockHold hold(m.drawLock);
      for (auto& w : workers) {
        w->Compute(nowMs - phaseStartMs);
        if (!w->Reached() && !w->Superseded()) w->Write();
      }
    }
    SetFrameFlags(m, frame_flag::kFrameRequested);
    clock.nowMs += 17;
    return ComposeFrame(m);
  }
};

void TweenFrame(benchmark::State& state) {
  static ClockSource& clocks = SystemClockSource();  // made first, so that it goes last
  (void)clocks;
  static Scene scene;
  for (auto _ : state) {
    if (scene.nowMs - scene.phaseStartMs >= Scene::kPhaseMs) {
      state.PauseTiming();
      scene.StartTweens();
      state.ResumeTiming();
    }
    if (!scene.Frame()) state.SkipWithError("no frame composed");
  }
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("TweenFrame/64objects/1280x720", ruvo::bench::TweenFrame)
      ->Unit(benchmark::kMillisecond);
  return ruvo::bench::RunWithRatios(argc, argv, {});
}
