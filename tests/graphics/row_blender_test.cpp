#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/blit_rows.h"

namespace ruvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The blend of a toned row done plainly: the whole row toned, then blended (source stage), or
// blended and then every drawn pixel toned (destination stage).
BlendTally BlendPlainly(Bytes& dst, const Bytes& src, const Bytes* mask, int alpha,
                        const Tone& tone, ToneStage stage) {
  const std::size_t count = src.size() / 3;
  const ToneFilter filter(tone);
  BlendTally tally;
  const auto blend = [&](const Bytes& from) {
    if (mask) {
      scalar::BlendRowWeighted(dst.data(), from.data(), mask->data(), count, alpha, tally);
    } else if (alpha > 0) {
      scalar::BlendRowConstant(dst.data(), from.data(), count, alpha, tally);
    }
  };
  if (stage == ToneStage::Source) {
    Bytes toned = src;
    filter.ApplyRowScalar(toned.data(), count);
    blend(toned);
    return tally;
  }
  blend(src);
  for (std::size_t i = 0; i < count; ++i) {
    if ((alpha * (mask ? (*mask)[i] : 1) >> (mask ? 8 : 0)) != 0) filter.Apply(dst.data() + 3 * i);
  }
  return tally;
}

// Rows longer and shorter than a run, masks with long empty stretches (whole runs skipped),
// stretches where every pixel is drawn and mixed ones, at both stages.
TEST(RowBlender, TonedRowsMatchTheToneAndTheBlendDonePlainly) {
  const Tone tones[] = {
      Tone{0, 0, 0, 20, -10, 5, 120, 110, 100}, Tone{30, 0, -20, 20, -10, 5, 100, 100, 100},
      Tone{0, -60, 0, 0, 0, 0, 100, 100, 100}, Tone{9, 9, 9, 0, 0, 0, 300, 0, 5000}};
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(0, 255);
  const std::size_t run = RowBlender::kRun;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{48},
                                  run - 1, run, run + 1, 3 * run + 40}) {
    for (int trial = 0; trial < 12; ++trial) {
      Bytes dst(3 * count), src(3 * count), mask(count);
      for (auto& b : dst) b = static_cast<std::uint8_t>(byte(random));
      for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = trial % 5 == 0 ? dst[i] : static_cast<std::uint8_t>(byte(random));
      for (std::size_t i = 0; i < count; ++i) {
        // Empty, drawn, mixed; in some trials the whole first run is empty.
        const std::size_t stretch = trial % 3 == 2 && i < run ? 0 : i / 64 % 3;
        mask[i] = static_cast<std::uint8_t>(stretch == 0   ? 0
                                            : stretch == 1 ? 200 + byte(random) % 56
                                                           : byte(random));
      }
      const Tone& tone = tones[trial % 4];
      const int alpha = std::array{255, 128, 1, 2, 0, 77}[trial % 6];
      for (const ToneStage stage : {ToneStage::Source, ToneStage::Destination}) {
        for (const bool masked : {true, false}) {
          Bytes expected = dst, actual = dst;
          const BlendTally expectedTally =
              BlendPlainly(expected, src, masked ? &mask : nullptr, alpha, tone, stage);
          RowBlender blender(alpha, tone, stage);
          blender.Blend(actual.data(), src.data(), masked ? mask.data() : nullptr, count);
          const auto where = ::testing::Message()
                             << "count " << count << " trial " << trial << " alpha " << alpha
                             << " stage " << int(stage) << " masked " << masked;
          ASSERT_EQ(actual, expected) << where;
          ASSERT_EQ(blender.Status(), expectedTally.Status()) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ruvo
