#include "platform/crt_random.h"

#include <gtest/gtest.h>

namespace ruvo::platform {
namespace {

TEST(CrtRandom, SeedOneGivesTheRuntimeSequence) {
  SeedRandom(1);
  for (const int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}) {
    EXPECT_EQ(NextRandom(), expected);
  }
}

}  // namespace
}  // namespace ruvo::platform
