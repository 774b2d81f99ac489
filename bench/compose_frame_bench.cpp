// ComposeFrame against pixman compositing the same layers: (a) a typical scene (an opaque
// background, three masked sprites, a message window at alpha 200, everything dirty) and (b) a
// frame of a running full-screen alpha transition, at 1280x720 and at 1920x1080 (the layers scaled
// along). Each composed frame also pays what its present pays: the whole 24-bit frame widened into
// the 32-bit texels of the frame texture. pixman, the peer, composes the same layers on its 32-bit
// formats (its fast paths) into a frame a present can take as it is. (pixman has no fast paths for
// a 24-bit layout, so it is not measured on one.)
#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

#include "frame_sizes.h"
#include "graphics/frame_cycle.h"
#include "platform/frame_pixels.h"
#include "ratio_reporter.h"
#include "script/engine.h"
#include "sprite_mask.h"
#include "stepped_clock.h"

namespace ruvo::bench {
namespace {

using platform::Rect;

std::uint8_t Channel(int x, int y, int c) {
  return static_cast<std::uint8_t>((x * (3 + c) + y * (5 - c)) & 0xFF);
}

struct Layer {
  Rect at;
  bool masked;
  std::uint8_t alpha;
};

// The layers of scene (a) for a game size: 1280x720 and the same shares of the screen at others.
std::vector<Layer> SceneLayers(int w, int h) {
  const auto sx = [&](int v) { return v * w / 1280; };
  const auto sy = [&](int v) { return v * h / 720; };
  std::vector<Layer> layers{{{0, 0, w, h}, false, 255}};
  for (int i = 0; i < 3; ++i)
    layers.push_back({{sx(40 + 300 * i), sy(10), sx(640 + 300 * i), sy(710)}, true, 255});
  layers.push_back({{sx(40), sy(450), sx(1240), sy(700)}, false, 200});
  return layers;
}

// The same pictures as display objects and as pixman images.
struct Scene {
  int w, h;
  SteppedClock clock;
  Engine engine{clock};
  DisplayManager& manager = engine.displayManager;
  std::vector<std::vector<std::uint32_t>> pixels32;  // x8r8g8b8 per layer
  std::vector<std::vector<std::uint8_t>> masks;      // a8 per layer, rows padded to 4
  std::vector<pixman_image_t*> sources32, maskImages;
  std::vector<std::uint32_t> frame32;
  pixman_image_t* dest32 = nullptr;
  platform::XrgbPicture texture;  // what the present of a composed frame fills

  Scene(int width, int height) : w(width), h(height) {
    engine.presentation.useDirectX = 1;  // no renderer: presentation costs nothing here
    InitDisplayScene(manager, nullptr, w, h, {1, 8, 1, 8, 8});
    const std::vector<Layer> layers = SceneLayers(w, h);
    for (std::size_t n = 0; n < layers.size(); ++n) AddLayer(static_cast<int>(n), layers[n]);
    frame32.resize(std::size_t(w) * h);
    dest32 = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, frame32.data(), 4 * w);
    texture = platform::XrgbPicture(w, h);
  }
  ~Scene() {
    for (auto* images : {&sources32, &maskImages})
      for (pixman_image_t* image : *images) pixman_image_unref(image);
    pixman_image_unref(dest32);
  }

  void AddLayer(int n, const Layer& layer) {
    const int lw = layer.at.Width(), lh = layer.at.Height();
    auto picture = std::make_unique<ImageSurface>();
    CreatePackedSurface(*picture, lw, lh, layer.masked);
    std::vector<std::uint32_t>& p32 = pixels32.emplace_back(std::size_t(lw) * lh);
    const int maskStride = (lw + 3) / 4 * 4;
    std::vector<std::uint8_t>& mask = masks.emplace_back(std::size_t(maskStride) * lh);
    for (int y = 0; y < lh; ++y) {
      for (int x = 0; x < lw; ++x) {
        std::uint8_t* px = GetPixelAddress(*picture, x, y);
        for (int c = 0; c < 3; ++c) px[c] = Channel(x + n * 17, y, c);
        p32[std::size_t(y) * lw + x] =
            0xFF000000u | std::uint32_t(px[2]) << 16 | std::uint32_t(px[1]) << 8 | px[0];
        if (!layer.masked) continue;
        const std::uint8_t m = SpriteMask(x, y, lw, lh);
        *GetMaskAddress(*picture, x, y) = m;
        mask[std::size_t(y) * maskStride + x] = m;
      }
    }
    sources32.push_back(pixman_image_create_bits(PIXMAN_x8r8g8b8, lw, lh, p32.data(), 4 * lw));
    maskImages.push_back(
        layer.masked
            ? pixman_image_create_bits(PIXMAN_a8, lw, lh,
                                       reinterpret_cast<std::uint32_t*>(mask.data()), maskStride)
            : SolidAlpha(layer.alpha));

    DisplayObject& o = manager.objArray[n];
    SetOwnedImage(o.front, std::move(picture));
    o.front.destRect = layer.at;
    o.front.srcRect = {0, 0, lw, lh};
    o.front.alpha = layer.alpha;
    o.visibleRequested = o.visibleNow = o.visibleBefore = 1;
  }

  static pixman_image_t* SolidAlpha(std::uint8_t alpha) {
    const pixman_color_t colour{0, 0, 0, std::uint16_t(alpha * 257)};
    return pixman_image_create_solid_fill(&colour);
  }

  // Everything dirty and a frame due, as after a commit that changed every object.
  void RequestWholeFrame() {
    for (int n = 0; n < manager.objCount; ++n) manager.objArray[n].dirty = 1;
    manager.topObj = static_cast<int>(sources32.size()) - 1;
    SetFrameFlags(manager, frame_flag::kFrameRequested);
    clock.nowMs += 17;
  }

  // A running cross-fade half way, its new picture drawn once: each frame rebuilds the old picture
  // and blends the new one over the whole screen.
  void StartTransition() {
    manager.transitionKind = kSnapshotTransition;
    manager.screenEffect.kind = EF_KIND_ALPHA;
    manager.screenEffect.progress = 128;
    manager.transitionDrawnOnce = 1;
    manager.allEFMode = 1;
    manager.frameDrawnRect = manager.screenRect;
    manager.presentAccumRect = manager.screenRect;
  }

  // The present of the frame just composed: every scene here changes the whole screen.
  void Present() {
    const ImageSurface& frame = *manager.frameSurface;
    const platform::FrameView view{PixelRow(frame, 0), StoredWidth(frame), StoredHeight(frame),
                                   -static_cast<std::ptrdiff_t>(Stride(frame))};
    platform::CopyFrameArea(view, {0, 0, w, h}, platform::XrgbTarget::Of(texture));
  }

  // The background covers the whole frame, so nothing is cleared first.
  void PixmanScene(pixman_image_t* dest, const std::vector<pixman_image_t*>& sources) {
    const std::vector<Layer> layers = SceneLayers(w, h);
    for (std::size_t n = 0; n < layers.size(); ++n) {
      const Rect& at = layers[n].at;
      const bool opaque = !layers[n].masked && layers[n].alpha == 255;
      pixman_image_composite32(opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, sources[n],
                               opaque ? nullptr : maskImages[n], dest, 0, 0, 0, 0, at.left, at.top,
                               at.Width(), at.Height());
    }
  }

  // The old picture copied in whole, the new one (here the background layer) blended over it.
  void PixmanTransition(pixman_image_t* dest, const std::vector<pixman_image_t*>& sources) {
    pixman_image_t* half = SolidAlpha(128);
    pixman_image_composite32(PIXMAN_OP_SRC, sources[0], nullptr, dest, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, sources[0], half, dest, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(half);
  }
};

Scene& SceneOf(int w, int h) {
  // The scenes' display objects hold clocks of the system source: it must be made first, so that
  // it goes last at exit.
  static ClockSource& clocks = SystemClockSource();
  static std::unique_ptr<Scene> scenes[2];
  (void)clocks;
  std::unique_ptr<Scene>& scene = scenes[SlotOf({w, h})];
  if (!scene) scene = std::make_unique<Scene>(w, h);
  return *scene;
}

void ComposeScene(benchmark::State& state, int w, int h) {
  Scene& s = SceneOf(w, h);
  s.manager.transitionKind = kNoTransition;
  for (auto _ : state) {
    s.RequestWholeFrame();
    if (!ComposeFrame(s.manager)) state.SkipWithError("no frame composed");
    s.Present();
  }
}

void ComposeTransition(benchmark::State& state, int w, int h) {
  Scene& s = SceneOf(w, h);
  s.StartTransition();
  for (auto _ : state) {
    SetFrameFlags(s.manager, frame_flag::kFrameRequested);
    s.clock.nowMs += 17;
    if (!ComposeFrame(s.manager)) state.SkipWithError("no frame composed");
    s.Present();
  }
  s.manager.transitionKind = kNoTransition;
}

// pixman on the same layers, on its 32-bit formats.
void Pixman(benchmark::State& state, int w, int h, bool transition) {
  Scene& s = SceneOf(w, h);
  for (auto _ : state) {
    if (transition)
      s.PixmanTransition(s.dest32, s.sources32);
    else
      s.PixmanScene(s.dest32, s.sources32);
  }
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  std::vector<RatioPair> pairs;
  for (const Size frame : kSizes) {
    const int w = frame.width, h = frame.height;
    const std::string size = frame.Name();
    for (const bool transition : {false, true}) {
      const std::string kind = transition ? "transition/" : "scene/";
      const std::string measured = "ComposeFrame/" + kind + size;
      benchmark::RegisterBenchmark(measured.c_str(), transition ? ComposeTransition : ComposeScene,
                                   w, h)
          ->Unit(benchmark::kMillisecond);
      const std::string reference = "pixman32/" + kind + size;
      benchmark::RegisterBenchmark(reference.c_str(), Pixman, w, h, transition)
          ->Unit(benchmark::kMillisecond);
      pairs.push_back({measured, reference});
    }
  }
  return RunWithRatios(argc, argv, pairs);
}
