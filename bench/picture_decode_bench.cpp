// Picture decoding: "RUVOCG00" run-length decoding against copying the decoded bytes, and a PNG
// payload of the same picture.
#include <cstring>
#include <memory>
#include <string>

#include "../tests/graphics/picture_files.h"
#include "frame_sizes.h"
#include "graphics/image_loader.h"
#include "platform/image_codec.h"
#include "ratio_reporter.h"

namespace ruvo::bench {
namespace {

// Like a character over a background: flat rows of a sky gradient, and in the middle third a figure
// of smoothly varying pixels with flat patches, opaque inside a soft-edged outline.
testing::Picture MakePicture(Size size) {
  // Pixels and mask start empty and grow together, row by row from the top, one entry each per
  // pixel.
  testing::Picture p{size.width, size.height, {}, {}};
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // At 1280x720 the figure covers columns 427 to 852 and the rows below 90.
      const bool figure = x > size.width / 3 && x < 2 * size.width / 3 && y > size.height / 8;
      // Cells of 40 by 30 pixels; every third one along a row or column is a patch.
      const bool patch = figure && ((x / 40 + y / 30) % 3 == 0);
      // Depends on y alone, so a row of sky is one colour. Even at y = 1079 the values stay
      // positive: 200 - 134 = 66 and 150 - 107 = 43.
      testing::Bgr c{static_cast<std::uint8_t>(200 - y / 8),
                     static_cast<std::uint8_t>(150 - y / 10), 90};
      if (figure && !patch)
        c = {static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(y * 2 + x / 3),
             static_cast<std::uint8_t>((x ^ y) & 0xFF)};
      if (patch) c = {40, 60, static_cast<std::uint8_t>(80 + (x / 40) % 4)};
      p.pixels.push_back(c);
      // Distance to the nearest of the left, right and top edges; the figure runs off the bottom.
      // Four pixels inside gives 4 * 32 = 128, eight or more clamp to 255, and outside is negative
      // and becomes 0.
      const int edge = std::min({x - size.width / 3, 2 * size.width / 3 - x, y - size.height / 8});
      p.mask.push_back(static_cast<std::uint8_t>(std::clamp(edge * 32, 0, 255)));
    }
  }
  return p;
}

struct Files {
  testing::Bytes cg00, png;
  std::size_t decodedBytes = 0;
};

// Encodes both files once per size, on first use, and decodes one to learn how many bytes the copy
// benchmark must move.
const Files& FilesOf(Size size) {
  static std::unique_ptr<Files> files[2];
  auto& f = files[SlotOf(size)];
  if (!f) {
    f = std::make_unique<Files>();
    const testing::Picture picture = MakePicture(size);
    f->cg00 = testing::EncodeCg00(picture);
    f->png = testing::EncodePng(picture);
    ImageSurface s;
    DecodeCg00(s, f->cg00);
    f->decodedBytes = s.blockSize;
  }
  return *f;
}

void RegisterAll(Size size) {
  benchmark::RegisterBenchmark(NameOf("DecodeCg00", size).c_str(), [size](benchmark::State& state) {
    // Fetched ahead of the loop to keep picture making and encoding out of the timing.
    const Files& f = FilesOf(size);
    ImageSurface s;
    for (auto _ : state) {
      DecodeCg00(s, f.cg00);
      benchmark::DoNotOptimize(s.pixels);
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(
      NameOf("copy of the decoded bytes", size).c_str(),
      [size](benchmark::State& state) {
        const Files& f = FilesOf(size);
        // A fresh block each time, as the decoder allocates one.
        const std::unique_ptr<std::uint8_t[]> from =
            std::make_unique<std::uint8_t[]>(f.decodedBytes);
        // Only the length matters to the copy, so any filling will do.
        std::memset(from.get(), 1, f.decodedBytes);
        for (auto _ : state) {
          // Left uninitialised, as zeroing the block first would add a second pass over the memory
          // to the timing.
          auto to = std::make_unique_for_overwrite<std::uint8_t[]>(f.decodedBytes);
          std::memcpy(to.get(), from.get(), f.decodedBytes);
          benchmark::DoNotOptimize(to.get());
        }
      })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(NameOf("PNG payload", size).c_str(), [size](
                                                                        benchmark::State& state) {
    const Files& f = FilesOf(size);
    for (auto _ : state) benchmark::DoNotOptimize(platform::DecodeImage(f.png, kMaxPictureSide));
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  std::vector<RatioPair> pairs;
  for (const Size size : kSizes) {
    RegisterAll(size);
    pairs.push_back({NameOf("DecodeCg00", size), NameOf("copy of the decoded bytes", size)});
    // The PNG is measured against the run-length decoder, not against the copy.
    pairs.push_back({NameOf("PNG payload", size), NameOf("DecodeCg00", size)});
  }
  return RunWithRatios(argc, argv, pairs);
}
