// The conversion every present pays: the composed 24-bit frame widened into the 32-bit texels of
// the frame texture or the window surface (CopyFrameArea), against a plain copy of a 32-bit frame
// of the same size, at the game sizes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame_sizes.h"
#include "platform/frame_pixels.h"
#include "ratio_reporter.h"

namespace ruvo::bench {
namespace {

struct Frames {
  int width, height;
  std::vector<std::uint8_t> bgr;  // bottom-up rows padded to 4 bytes, as the engine composes them
  platform::XrgbPicture texels, copy;

  explicit Frames(Size size)
      : width(size.width),
        height(size.height),
        bgr(static_cast<std::size_t>((3 * width + 3) / 4 * 4) * height),
        texels(width, height),
        copy(width, height) {
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < copy.texels.size(); ++i) copy.texels[i] = std::uint32_t(i * 13);
  }
  platform::FrameView View() const {
    const std::ptrdiff_t stride = (3 * width + 3) / 4 * 4;
    return {bgr.data() + stride * (height - 1), width, height, -stride};
  }
};

Frames& FramesOf(Size size) {
  static std::unique_ptr<Frames> frames[2];
  auto& f = frames[SlotOf(size)];
  if (!f) f = std::make_unique<Frames>(size);
  return *f;
}

void Widen(benchmark::State& state, Size size) {
  Frames& f = FramesOf(size);
  for (auto _ : state) {
    platform::CopyFrameArea(f.View(), {0, 0, f.width, f.height},
                            platform::XrgbTarget::Of(f.texels));
    benchmark::ClobberMemory();
  }
}

void Copy32(benchmark::State& state, Size size) {
  Frames& f = FramesOf(size);
  for (auto _ : state) {
    std::memcpy(f.texels.texels.data(), f.copy.texels.data(), 4 * f.copy.texels.size());
    benchmark::ClobberMemory();
  }
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  std::vector<RatioPair> pairs;
  for (const Size size : kSizes) {
    const std::string widen = NameOf("CopyFrameArea", size), copy = NameOf("memcpy 32-bit", size);
    benchmark::RegisterBenchmark(widen.c_str(), Widen, size)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(copy.c_str(), Copy32, size)->Unit(benchmark::kMicrosecond);
    pairs.push_back({widen, copy});
  }
  return RunWithRatios(argc, argv, pairs);
}
