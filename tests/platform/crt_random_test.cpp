/*
 * Checks the first five numbers after seed 1, and that seeding again restarts the sequence.
 */
#include "platform/crt_random.h"

#include <gtest/gtest.h>

namespace ruvo::platform {
namespace {

TEST(CrtRandom, GivesTheWindowsSequence) {
  SeedRandom(1);
  for (const int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(Random(), expected);
  SeedRandom(1);
  EXPECT_EQ(Random(), 41);
}

}  // namespace
}  // namespace ruvo::platform
