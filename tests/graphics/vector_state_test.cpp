// The vector kernels hand the registers back with the upper halves of the vector registers clear:
// legacy SSE code that runs after them (the C library's, pixman's) otherwise runs several times
// slower until something clears them.
#include <cpuid.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/tone.h"
#include "platform/cpu_features.h"
#include "platform/frame_pixels.h"
#include "support/bgr_frame.h"

namespace ruvo {
namespace {

// Whether the upper halves are in use (bit 2 of XINUSE, which XGETBV reads with ECX = 1); nothing
// where the processor cannot tell.
std::optional<bool> UpperHalvesInUse() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_count(0xD, 1, &a, &b, &c, &d) == 0 || (a & 4) == 0) return std::nullopt;
  unsigned low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low & 4) != 0;
}

TEST(VectorKernels, LeaveTheUpperHalvesOfTheRegistersClear) {
#ifndef __OPTIMIZE__
  GTEST_SKIP() << "the compiler clears them only in optimised builds";
#endif
  if (!platform::HasAvx2() || !UpperHalvesInUse()) GTEST_SKIP() << "no AVX2, or no XINUSE";
  // 100 pixels: whole vector steps and a scalar tail.
  constexpr std::size_t kCount = 100;
  std::vector<std::uint8_t> dst(3 * kCount, 10), src(3 * kCount, 200), mask(kCount, 128);
  BlendTally tally;
  const Tone saturated{0, 0, 0, 20, -10, 5, 120, 110, 100}, lit{30, 0, -20, 20, -10, 5};
  const testing::BgrFrame frame(kCount, 2, 0x123456);
  platform::XrgbPicture texels(kCount, 2);
  const struct {
    const char* name;
    std::function<void()> run;
  } kernels[] = {
      {"BlendRowWeighted",
       [&] { BlendRowWeighted(dst.data(), src.data(), mask.data(), kCount, 256, tally); }},
      {"BlendRowWeighted scaled",
       [&] { BlendRowWeighted(dst.data(), src.data(), mask.data(), kCount, 77, tally); }},
      {"BlendRowConstant", [&] { BlendRowConstant(dst.data(), src.data(), kCount, 77, tally); }},
      {"RangeOfMask", [&] { RangeOfMask(mask.data(), kCount); }},
      {"ToneRow saturation",
       [&] { ToneFilter(saturated).ToneRow(src.data(), dst.data(), kCount); }},
      {"ToneRow saturation, AVX2",
       [&] {
         ToneFilter(saturated, platform::VectorIsa::Avx2).ToneRow(src.data(), dst.data(), kCount);
       }},
      {"ToneRow value and light", [&] { ToneFilter(lit).ToneRow(src.data(), dst.data(), kCount); }},
      {"CopyFrameArea",
       [&] {
         platform::CopyFrameArea(frame.View(), {0, 0, kCount, 2}, platform::XrgbTarget::Of(texels));
       }},
  };
  for (const auto& kernel : kernels) {
    asm volatile("vzeroupper");
    kernel.run();
    EXPECT_EQ(UpperHalvesInUse(), false) << kernel.name;
  }
}

}  // namespace
}  // namespace ruvo
