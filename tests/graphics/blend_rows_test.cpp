/*
 * Pins the blend arithmetic on single pixels with fixed results, then holds the row functions to
 * their scalar forms on random rows. Both forms get copies of the same input, and their bytes and
 * their tally status must agree, so the scalar form serves as the reference for the other.
 */
#include "graphics/blend_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ruvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BlendPixel, FollowsTheBlendRule) {
  // Partial weights count in 256ths and round down: 255 over 0 at weight 128 gives 255 * 128 / 256
  // = 127. Weight 255 copies instead, so 10 becomes 200 and not 199. A pixel equal to its source
  // reports replaced even at weight 100.
  const struct {
    Bytes d, c;
    int weight;
    Bytes out;
    std::uint8_t status;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}, 100, {10, 20, 30}, blit_status::kReplaced},
      {{10, 20, 30}, {200, 0, 31}, 255, {200, 0, 31}, blit_status::kReplaced},
      {{0, 255, 100}, {255, 0, 101}, 128, {127, 127, 100}, blit_status::kBlended},
      {{0, 255, 100}, {255, 0, 100}, 1, {0, 254, 100}, blit_status::kBlended},
      {{0, 0, 0}, {255, 255, 255}, 254, {253, 253, 253}, blit_status::kBlended},
  };
  for (const auto& c : cases) {
    Bytes d = c.d;
    BlendTally tally;
    BlendPixel(d.data(), c.c.data(), c.weight, tally);
    EXPECT_EQ(d, c.out) << "weight " << c.weight;
    EXPECT_EQ(tally.Status(), c.status) << "weight " << c.weight;
  }
}

// Rows with equal pixels, weights of 0 and 255 and odd lengths, through both forms; the range of
// the weights as well.
TEST(BlendRows, VectorFormsMatchTheScalarForms) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  // Lengths just below, at and above 16 and 32 leave different remainders after whole blocks.
  for (std::size_t count : {0u, 1u, 5u, 15u, 16u, 17u, 31u, 33u, 64u, 100u}) {
    for (int trial = 0; trial < 20; ++trial) {
      Bytes dst(3 * count), src(3 * count), weights(count);
      for (auto& b : dst) b = static_cast<std::uint8_t>(byte(random));
      for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = trial % 4 == 0 ? dst[i] : static_cast<std::uint8_t>(byte(random));
      for (auto& w : weights) {
        const int pick = byte(random);
        // About a sixth of the weights are forced to 0 and another sixth to 255, so the end cases
        // mix with partial weights within a row.
        w = static_cast<std::uint8_t>(pick < 40 ? 0 : pick < 80 ? 255 : byte(random));
      }
      // An empty row has no least or most weight to compare.
      if (count > 0) {
        const MaskRange expected = scalar::RangeOfMask(weights.data(), count);
        const MaskRange actual = RangeOfMask(weights.data(), count);
        ASSERT_EQ(actual.least, expected.least) << "count " << count;
        ASSERT_EQ(actual.most, expected.most) << "count " << count;
      }
      // Runs from 1 to 248 in steps of 13, so the scale of 256 below needs its own pass.
      const int weight = 1 + trial * 13 % 255;
      for (const int scale : {weight, 256}) {
        Bytes expected = dst, actual = dst;
        BlendTally expectedTally, actualTally;
        scalar::BlendRowWeighted(expected.data(), src.data(), weights.data(), count, scale,
                                 expectedTally);
        BlendRowWeighted(actual.data(), src.data(), weights.data(), count, scale, actualTally);
        ASSERT_EQ(actual, expected) << "weighted, count " << count << " scale " << scale;
        // In every fourth trial the rows are equal and blending changes no byte, so the status is
        // what can tell the forms apart there.
        ASSERT_EQ(actualTally.Status(), expectedTally.Status())
            << "weighted, count " << count << " scale " << scale;
      }
      Bytes expected = dst, actual = dst;
      BlendTally expectedTally, actualTally;
      scalar::BlendRowConstant(expected.data(), src.data(), count, weight, expectedTally);
      BlendRowConstant(actual.data(), src.data(), count, weight, actualTally);
      ASSERT_EQ(actual, expected) << "constant, count " << count << " weight " << weight;
      ASSERT_EQ(actualTally.Status(), expectedTally.Status())
          << "constant, count " << count << " weight " << weight;
    }
  }
}

}  // namespace
}  // namespace ruvo
