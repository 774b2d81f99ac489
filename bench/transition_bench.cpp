// One frame of a running full-screen transition, as ComposeFrame draws it (the old picture copied
// back from the snapshot, the new one blended over it), against pixman doing the same blend on the
// same pictures: a cross-fade (PIXMAN_OP_OVER with a solid mask) and a soft mask transition (8-bit
// mask, sharpness 40: PIXMAN_OP_OVER with an a8 mask of the transition's weights), at 1280x720 and
// 1920x1080, on one core. With an X display (xvfb-run) it also takes the 1280x720 transition frame
// through the accelerated presenter (upload of the whole frame and present) and reports the frame
// rate that reaches.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame_sizes.h"
#include "graphics/frame_cycle.h"
#include "platform/sdl/sdl_presenters.h"
#include "ratio_reporter.h"
#include "script/engine.h"
#include "stepped_clock.h"

namespace ruvo::bench {
namespace {

using platform::Rect;

constexpr int kProgress = 128;
constexpr int kSharpness = 40;

std::uint8_t Channel(int x, int y, int c, int seed) {
  return static_cast<std::uint8_t>((x * (3 + c) + y * (5 - c) + seed) & 0xFF);
}

// The weight of a mask value at the transition's progress and sharpness (as BlitMask weighs it).
std::uint8_t MaskWeight(int m) {
  const double k = kSharpness / 10.0 + 1;
  const double w = (m + 2.0 * kProgress - 255) * k - (255 * k - 255) / 2;
  return w >= 255 ? 255 : w < 1 ? 0 : static_cast<std::uint8_t>(w);
}

// The pictures of a transition: the old one in the snapshot, the new one the only object, a mask
// that runs diagonally over the screen in slot 0; the same pixels as pixman images.
struct Scene {
  int w, h;
  SteppedClock clock;
  Engine engine{clock};
  DisplayManager& manager = engine.displayManager;
  std::vector<std::uint32_t> old32, new32, dest32;
  std::vector<std::uint8_t> weights, dest24;
  pixman_image_t* pOld32 = nullptr;
  pixman_image_t* pNew32 = nullptr;
  pixman_image_t* pDest32 = nullptr;
  pixman_image_t* pOld24 = nullptr;
  pixman_image_t* pNew24 = nullptr;
  pixman_image_t* pDest24 = nullptr;
  pixman_image_t* pWeights = nullptr;

  Scene(int width, int height) : w(width), h(height) {
    engine.presentation.useDirectX = 1;  // no presenter here: the frame is only composed
    InitDisplayScene(manager, nullptr, w, h, {1, 2, 1, 1, 2});
    auto picture = std::make_unique<ImageSurface>();
    CreatePackedSurface(*picture, w, h, false);
    std::vector<std::uint8_t> msk{'R',
                                  'U',
                                  'V',
                                  'O',
                                  'M',
                                  'S',
                                  'K',
                                  '0',
                                  '0',
                                  0,
                                  std::uint8_t(w),
                                  std::uint8_t(w >> 8),
                                  std::uint8_t(h),
                                  std::uint8_t(h >> 8)};
    old32.resize(std::size_t(w) * h), new32.resize(old32.size()), dest32.resize(old32.size());
    const int weightStride = (w + 3) / 4 * 4;
    weights.resize(std::size_t(weightStride) * h);
    dest24.resize(std::size_t((3 * w + 3) / 4 * 4) * h);
    for (int y = 0; y < h; ++y) {
      // The mask, bottom row first, as literal runs of at most 0x7FFF values.
      const int row = h - 1 - y;
      for (int x = 0; x < w; x += 0x7FFF) {
        const int n = std::min(w - x, 0x7FFF);
        msk.push_back(std::uint8_t(n)), msk.push_back(std::uint8_t(0x80 | (n >> 8)));
        for (int i = 0; i < n; ++i) msk.push_back(MaskValue(x + i, row));
      }
      for (int x = 0; x < w; ++x) {
        std::uint8_t* n = GetPixelAddress(*picture, x, y);
        std::uint8_t* o = GetPixelAddress(manager.snapshotSurface, x, y);
        for (int c = 0; c < 3; ++c) n[c] = Channel(x, y, c, 0), o[c] = Channel(x, y, c, 99);
        const std::size_t i = std::size_t(y) * w + x;
        new32[i] = 0xFF000000u | std::uint32_t(n[2]) << 16 | std::uint32_t(n[1]) << 8 | n[0];
        old32[i] = 0xFF000000u | std::uint32_t(o[2]) << 16 | std::uint32_t(o[1]) << 8 | o[0];
        weights[std::size_t(y) * weightStride + x] = MaskWeight(MaskValue(x, y));
      }
    }
    DecodeMsk0(manager.maskSlots[0].maskImage, msk);
    const int stride24 = static_cast<int>(Stride(*picture));
    pOld32 = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, old32.data(), 4 * w);
    pNew32 = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, new32.data(), 4 * w);
    pDest32 = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dest32.data(), 4 * w);
    // The 24-bit pictures are the surfaces' own rows (stored bottom-up: pixman gets them upside
    // down, which costs the same).
    pNew24 = pixman_image_create_bits(
        PIXMAN_r8g8b8, w, h, reinterpret_cast<std::uint32_t*>(PixelRow(*picture, h - 1)), stride24);
    pOld24 = pixman_image_create_bits(
        PIXMAN_r8g8b8, w, h,
        reinterpret_cast<std::uint32_t*>(PixelRow(manager.snapshotSurface, h - 1)),
        static_cast<int>(Stride(manager.snapshotSurface)));
    pDest24 = pixman_image_create_bits(
        PIXMAN_r8g8b8, w, h, reinterpret_cast<std::uint32_t*>(dest24.data()), (3 * w + 3) / 4 * 4);
    pWeights = pixman_image_create_bits(
        PIXMAN_a8, w, h, reinterpret_cast<std::uint32_t*>(weights.data()), weightStride);

    DisplayObject& o = manager.objArray[0];
    SetOwnedImage(o.front, std::move(picture));
    o.front.destRect = o.front.srcRect = {0, 0, w, h};
    o.visibleRequested = o.visibleNow = o.visibleBefore = 1;
  }
  ~Scene() {
    for (pixman_image_t* image : {pOld32, pNew32, pDest32, pOld24, pNew24, pDest24, pWeights})
      pixman_image_unref(image);
  }

  // A soft diagonal sweep: 255 at the top left, 0 at the bottom right.
  std::uint8_t MaskValue(int x, int y) const {
    return static_cast<std::uint8_t>(255 - (std::int64_t{x} + y) * 255 / (w + h - 2));
  }

  // A transition of `kind` half way, its new picture drawn once (the game's all-effects mode):
  // every later frame rebuilds the old picture and blends the new one over the whole screen.
  void StartTransition(std::uint8_t kind) {
    ScreenEffect& e = manager.screenEffect;
    e.kind = kind;
    e.progress = kProgress;
    e.maskNo = 0;
    e.maskX = e.maskY = 0;
    e.maskSharpness = kSharpness;
    manager.transitionKind = kSnapshotTransition;
    manager.transitionDrawnOnce = 0;
    manager.frame.screenEffectComplete = 0;
    manager.allEFMode = 1;
    manager.objArray[0].dirty = 1;
    manager.topObj = 0;
    ComposeNext();
  }
  bool ComposeNext() {
    SetFrameFlags(manager, frame_flag::kFrameRequested);
    clock.nowMs += 17;
    return ComposeFrame(manager);
  }

  void PixmanTransition(bool wide, bool masked) {
    pixman_image_t* dest = wide ? pDest32 : pDest24;
    pixman_image_t* before = wide ? pOld32 : pOld24;
    pixman_image_t* after = wide ? pNew32 : pNew24;
    const pixman_color_t half{0, 0, 0, std::uint16_t(kProgress * 257)};
    pixman_image_t* solid = masked ? nullptr : pixman_image_create_solid_fill(&half);
    pixman_image_composite32(PIXMAN_OP_SRC, before, nullptr, dest, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, after, masked ? pWeights : solid, dest, 0, 0, 0, 0, 0,
                             0, w, h);
    if (solid != nullptr) pixman_image_unref(solid);
  }
};

Scene& SceneOf(Size size) {
  // The clock source every engine clock falls back on outlives the scenes.
  SystemClockSource();
  static std::unique_ptr<Scene> scenes[2];
  std::unique_ptr<Scene>& scene = scenes[SlotOf(size)];
  if (!scene) scene = std::make_unique<Scene>(size.width, size.height);
  return *scene;
}

void ComposeTransition(benchmark::State& state, Size size, std::uint8_t kind) {
  Scene& s = SceneOf(size);
  s.StartTransition(kind);
  for (auto _ : state) {
    if (!s.ComposeNext()) state.SkipWithError("no frame composed");
  }
  if (s.manager.frame.screenEffectComplete != 0) state.SkipWithError("the blend was complete");
  s.manager.transitionKind = kNoTransition;
}

void Pixman(benchmark::State& state, Size size, bool wide, bool masked) {
  Scene& s = SceneOf(size);
  for (auto _ : state) s.PixmanTransition(wide, masked);
}

// The benchmark's own thread plays the user-interface thread.
class ThisThread final : public platform::UiThreadRunner {
 public:
  bool OnUiThread() const override { return true; }
  bool CallOnUiThread(std::function<void()> call) override {
    call();
    return true;
  }
  void PostToUi(std::function<void()> call) override { call(); }
};

// A composed transition frame uploaded whole into the accelerated presenter's texture and
// presented; the frames per second are what this path reaches without pacing.
void PresentTransition(benchmark::State& state, std::uint8_t kind) {
  constexpr Size kSize{1280, 720};
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video (is DISPLAY set?)");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kSize.width, kSize.height, SDL_WINDOW_SHOWN);
  std::unique_ptr<platform::GpuPresenter> gpu;
  if (window != nullptr)
    gpu = platform::CreateSdlGpuPresenter([window] { return window; },
                                          std::make_shared<platform::PresentOverlay>(),
                                          std::make_shared<ThisThread>());
  if (gpu == nullptr || !gpu->CreateTexture(kSize.width, kSize.height)) {
    state.SkipWithError("no accelerated renderer");
  } else {
    Scene& s = SceneOf(kSize);
    s.StartTransition(kind);
    const Rect whole{0, 0, kSize.width, kSize.height};
    const platform::GpuDraw draw{whole, whole, true};
    const ImageSurface& frame = *s.manager.frameSurface;
    for (auto _ : state) {
      s.ComposeNext();
      gpu->UploadArea({PixelRow(frame, 0), kSize.width, kSize.height,
                       -static_cast<std::ptrdiff_t>(Stride(frame))},
                      whole);
      gpu->Present(draw);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    s.manager.transitionKind = kNoTransition;
  }
  gpu.reset();
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  std::vector<RatioPair> pairs;
  for (const bool masked : {false, true}) {
    const std::uint8_t kind = masked ? ruvo::EF_KIND_MSK : ruvo::EF_KIND_ALPHA;
    const std::string what = masked ? "mask transition" : "cross-fade";
    for (const Size size : kSizes) {
      const std::string measured = NameOf("ComposeFrame " + what, size);
      benchmark::RegisterBenchmark(measured.c_str(), ComposeTransition, size, kind)
          ->Unit(benchmark::kMillisecond);
      for (const bool wide : {true, false}) {
        const std::string reference = NameOf((wide ? "pixman32 " : "pixman24 ") + what, size);
        benchmark::RegisterBenchmark(reference.c_str(), Pixman, size, wide, masked)
            ->Unit(benchmark::kMillisecond);
        pairs.push_back({measured, reference});
      }
    }
    benchmark::RegisterBenchmark(("presented " + what + " 1280x720").c_str(), PresentTransition,
                                 kind)
        ->Unit(benchmark::kMillisecond);
  }
  return RunWithRatios(argc, argv, pairs);
}
