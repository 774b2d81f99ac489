// The blits against pixman compositing the same pictures: 1:1 blends with a constant or per-pixel
// alpha, mask transitions, and scaling with nearest and bilinear filters.
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame_sizes.h"
#include "graphics/blit.h"
#include "graphics/image_surface.h"
#include "graphics/mask_image.h"
#include "ratio_reporter.h"
#include "sprite_mask.h"

namespace ruvo::bench {
namespace {

std::uint8_t Channel(int x, int y, int c) {
  return static_cast<std::uint8_t>((x * (3 + c) + y * (5 - c)) & 0xFF);
}

// The same pictures as surfaces and as pixman images (premultiplied ARGB for the masked source).
struct Scene {
  // The vectors below own the pixels and pixman only borrows them, so they must keep their size
  // once the images exist.
  Size size;
  ImageSurface src, srcMasked, dst;
  MaskImage transition;
  std::vector<std::uint32_t> srcX, srcA, dstX;
  std::vector<std::uint8_t> maskA8;
  pixman_image_t* pSrcX = nullptr;
  pixman_image_t* pSrcA = nullptr;
  pixman_image_t* pDst = nullptr;
  pixman_image_t* pMask = nullptr;

  // Fills both sides from the same channel values, so that a surface blit and its pixman reference
  // work on equal pictures. The pixman images come last, when their buffers have their final size
  // and content.
  explicit Scene(Size s) : size(s) {
    const int w = s.width, h = s.height;
    CreatePackedSurface(src, w, h, false);
    CreatePackedSurface(srcMasked, w, h, true);
    CreatePackedSurface(dst, w, h, false);
    srcX.resize(std::size_t(w) * h), srcA.resize(srcX.size()), dstX.resize(srcX.size()),
        maskA8.resize(srcX.size());
    // The header ends with width and height, low byte first: 1280 is 0x0500 and goes in as 0x00,
    // 0x05.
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
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::size_t i = std::size_t(y) * w + x;
        const std::uint8_t b = Channel(x, y, 0), g = Channel(x, y, 1), r = Channel(x, y, 2),
                           m = SpriteMask(x, y, w, h);
        for (ImageSurface* surface : {&src, &srcMasked}) {
          // A surface pixel is three bytes in the order blue, green, red; the mask is reached
          // through its own address.
          std::uint8_t* p = GetPixelAddress(*surface, x, y);
          p[0] = b, p[1] = g, p[2] = r;
        }
        *GetMaskAddress(srcMasked, x, y) = m;
        std::uint8_t* d = GetPixelAddress(dst, x, y);
        // The destination holds the source's channels rotated, so that blending has two different
        // colours to mix. dstX below repeats the same rotation.
        d[0] = g, d[1] = r, d[2] = b;
        srcX[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
        // OVER expects colours already multiplied by alpha. With r = 200 and m = 128 the stored
        // red is 200 * 128 / 255 = 100, rounded down.
        srcA[i] =
            (std::uint32_t(m) << 24) | ((r * m / 255) << 16) | ((g * m / 255) << 8) | (b * m / 255);
        dstX[i] = 0xFF000000u | (b << 16) | (r << 8) | g;
        // The same ramp as the run-length coded mask below, where column x + i of a row gets (x +
        // i + row) & 0xFF.
        maskA8[i] = std::uint8_t((x + y) & 0xFF);
      }
    }
    // The transition mask, run-length coded row by row as literal runs.
    for (int row = 0; row < h; ++row) {
      // A run length has 15 bits, so a row wider than 0x7FFF would be split into several runs.
      for (int x = 0; x < w; x += 0x7FFF) {
        const int n = std::min(w - x, 0x7FFF);
        // Low byte first, with the top bit of the second byte marking a literal run: n = 1280 is
        // written as 0x00, 0x85.
        msk.push_back(std::uint8_t(n)), msk.push_back(std::uint8_t(0x80 | (n >> 8)));
        for (int i = 0; i < n; ++i) msk.push_back(std::uint8_t((x + i + row) & 0xFF));
      }
    }
    DecodeMsk0(transition, msk);
    const int stride = w * 4;
    pSrcX = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, srcX.data(), stride);
    pSrcA = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, srcA.data(), stride);
    pDst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dstX.data(), stride);
    // pixman wants a row stride that is a multiple of 4 bytes. The a8 rows are not padded, so w
    // itself must be such a multiple, as 1280 and 1920 are.
    pMask = pixman_image_create_bits(PIXMAN_a8, w, h,
                                     reinterpret_cast<std::uint32_t*>(maskA8.data()), w);
  }
  ~Scene() {
    // This drops the images while the vectors they point into are still alive, since members are
    // destroyed after this body.
    for (pixman_image_t* image : {pSrcX, pSrcA, pDst, pMask}) pixman_image_unref(image);
  }
  Rect Whole() const { return Rect{0, 0, size.width, size.height}; }
};

// Builds a scene the first time a benchmark of that size asks for it and then keeps it. All cases
// of one size share it, so each draws over what the earlier ones left in the destination.
Scene& SceneOf(Size size) {
  static std::unique_ptr<Scene> scenes[2];
  auto& scene = scenes[SlotOf(size)];
  if (!scene) scene = std::make_unique<Scene>(size);
  return *scene;
}

// Multiplying by 257 spreads 8 bits over pixman's 16: 128 becomes 0x8080 and 255 becomes 0xFFFF.
// The colour stays zero because only the alpha counts in a mask. The caller must unref the image.
pixman_image_t* SolidAlpha(std::uint16_t alpha) {
  const pixman_color_t colour{0, 0, 0, std::uint16_t(alpha * 257)};
  return pixman_image_create_solid_fill(&colour);
}

// Blends over the whole destination in place; a null mask means the source's own alpha alone
// decides.
void Composite(Scene& s, pixman_image_t* src, pixman_image_t* mask) {
  pixman_image_composite32(PIXMAN_OP_OVER, src, mask, s.pDst, 0, 0, 0, 0, 0, 0, s.size.width,
                           s.size.height);
}

// A source of 2/3 the size, drawn scaled to the whole destination.
void CompositeScaled(Scene& s, pixman_filter_t filter) {
  pixman_transform_t transform;
  // A pixman transform maps destination to source coordinates, so a factor of 2/3 enlarges:
  // destination column 1200 reads source column 800.
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(2.0 / 3),
                              pixman_double_to_fixed(2.0 / 3));
  pixman_image_set_transform(s.pSrcA, &transform);
  pixman_image_set_filter(s.pSrcA, filter, nullptr, 0);
  Composite(s, s.pSrcA, nullptr);
  // The unscaled cases use pSrcA too, so the transform and filter have to go back to pixman's
  // defaults after each call.
  pixman_image_set_transform(s.pSrcA, nullptr);
  pixman_image_set_filter(s.pSrcA, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// Multiplies before dividing, as 2 / 3 alone would be 0 in integers. 1280x720 gives 853x480, the
// fraction dropped.
Rect ScaledSource(const Scene& s) {
  return Rect{0, 0, s.size.width * 2 / 3, s.size.height * 2 / 3};
}

const Tone kTone{0, 0, 0, 20, -10, 5, 120, 110, 100};
const Tone kLightTone{30, 0, -20, 20, -10, 5, 100, 100, 100};

// A row of either table. The run member is a plain function pointer, so its lambdas can't capture
// anything and get their pictures from the scene.
struct Case {
  std::string name;
  std::string reference;  // the pixman case it is measured against
  void (*run)(Scene&);
};

// Each reference text must equal a name in kReferences exactly, because the ratios are paired by
// benchmark name.
const Case kCases[] = {
    {"BlitAlpha constant alpha", "pixman OVER solid mask",
     [](Scene& s) { BlitAlpha(s.dst, 0, 0, s.src, s.Whole(), 128); }},
    {"BlitAlpha per-pixel alpha", "pixman OVER argb",
     [](Scene& s) { BlitAlpha(s.dst, 0, 0, s.srcMasked, s.Whole(), 255); }},
    {"BlitAlpha per-pixel and constant alpha", "pixman OVER argb solid mask",
     [](Scene& s) { BlitAlpha(s.dst, 0, 0, s.srcMasked, s.Whole(), 128); }},
    {"BlitTone saturation and value", "pixman OVER argb",
     [](Scene& s) {
       BlitTone(s.dst, 0, 0, s.srcMasked, s.Whole(), 255, kTone, ToneStage::Source);
     }},
    {"BlitMask", "pixman OVER a8 mask",
     [](Scene& s) {
       BlitMask(s.dst, 0, 0, s.src, s.Whole(), MaskTransition{&s.transition, 0, 0, 0, 128});
     }},
    {"BlitMask sharpness 5", "pixman OVER a8 mask",
     [](Scene& s) {
       BlitMask(s.dst, 0, 0, s.src, s.Whole(), MaskTransition{&s.transition, 0, 0, 5, 128});
     }},
    {"BlitTone value and light", "pixman OVER argb",
     [](Scene& s) {
       BlitTone(s.dst, 0, 0, s.srcMasked, s.Whole(), 255, kLightTone, ToneStage::Source);
     }},
    {"BlitScaled per-pixel alpha", "pixman OVER argb nearest transform",
     [](Scene& s) { BlitScaled(s.dst, s.Whole(), s.srcMasked, ScaledSource(s), 255, nullptr); }},
    {"BlitSmooth per-pixel alpha", "pixman OVER argb bilinear transform",
     [](Scene& s) { BlitSmooth(s.dst, s.Whole(), s.srcMasked, ScaledSource(s), 255, nullptr); }},
};

// Several cases may share one of these, so they stand in a table of their own and are registered
// once per size. Their own reference stays empty as they are not paired.
const Case kReferences[] = {
    {"pixman OVER solid mask", "",
     [](Scene& s) {
       // The fill is made and released inside the timed call, so its small cost counts towards the
       // reference.
       pixman_image_t* mask = SolidAlpha(128);
       Composite(s, s.pSrcX, mask);
       pixman_image_unref(mask);
     }},
    {"pixman OVER argb", "", [](Scene& s) { Composite(s, s.pSrcA, nullptr); }},
    {"pixman OVER argb solid mask", "",
     [](Scene& s) {
       pixman_image_t* mask = SolidAlpha(128);
       Composite(s, s.pSrcA, mask);
       pixman_image_unref(mask);
     }},
    {"pixman OVER a8 mask", "", [](Scene& s) { Composite(s, s.pSrcX, s.pMask); }},
    {"pixman OVER argb nearest transform", "",
     [](Scene& s) { CompositeScaled(s, PIXMAN_FILTER_NEAREST); }},
    {"pixman OVER argb bilinear transform", "",
     [](Scene& s) { CompositeScaled(s, PIXMAN_FILTER_BILINEAR); }},
};

// The benchmark runs after this function has returned. Keeping c by reference works because the
// tables have static storage; size is copied.
void Register(const Case& c, Size size) {
  benchmark::RegisterBenchmark(NameOf(c.name, size).c_str(), [&c, size](benchmark::State& state) {
    // Fetched before the loop, so building the scene is not timed.
    Scene& scene = SceneOf(size);
    for (auto _ : state) {
      c.run(scene);
      // Makes the compiler treat the written pixels as observed, so the stores can't be dropped.
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  std::vector<RatioPair> pairs;
  for (const Size size : kSizes) {
    for (const Case& c : kCases) {
      Register(c, size);
      // Both names go through NameOf with the same size, so a case is compared only with the
      // reference of its own size.
      pairs.push_back({NameOf(c.name, size), NameOf(c.reference, size)});
    }
    for (const Case& c : kReferences) Register(c, size);
  }
  // Has to come after all registrations, since it runs them and then needs the pairs.
  return RunWithRatios(argc, argv, pairs);
}
