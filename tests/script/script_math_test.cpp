/*
 * Checks the script's arithmetic where plain C++ would overflow, trap or be undefined, and where
 * results are cut to whole numbers. Two rules must not be mixed up: adding, subtracting and
 * multiplying wrap around, while conversion from double saturates. The random tests seed the
 * generator first, so their draws repeat.
 */
#include "script/script_math.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/crt_random.h"

namespace ruvo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ScriptMath, CircleAndAngleInFixedPoint) {
  EXPECT_EQ(CalcCircleX(100, 90, 0), 0);
  EXPECT_EQ(CalcCircleY(100, 90, 0), -99);  // single-precision pi: sine just below 1
  EXPECT_EQ(CalcCircleX(100, 450, 1), 70);  // 45.0 degrees
  EXPECT_EQ(CalcCircleX(100, 0, -3), 100);  // precision <= 0: no scaling
  // Angles are truncated, not rounded: 90, 180 and 45.0 degrees land just below and give 89, 179
  // and 449.
  const struct {
    std::int32_t x2, y2, precision, expected;
  } angles[] = {
      {10, 0, 0, 0}, {0, 10, 0, 89}, {-10, 0, 0, 179}, {0, -10, 0, 270}, {10, 10, 1, 449},
  };
  for (const auto& a : angles) {
    EXPECT_EQ(CalcAngle(0, 0, a.x2, a.y2, a.precision), a.expected) << a.x2 << "," << a.y2;
  }
}

TEST(ScriptMath, DecimalPointMoves) {
  EXPECT_EQ(MoveDecimalPointLeft(12345, 2), 123);
  EXPECT_EQ(MoveDecimalPointRight(12, 2), 1200);
  EXPECT_EQ(MoveDecimalPointLeft(12345, 0), 12345);
  EXPECT_EQ(MoveDecimalPointRight(12, -1), 12);
  EXPECT_EQ(MoveDecimalPointRight(5, 60), kMax);  // an infinite scale saturates
  EXPECT_EQ(MoveDecimalPointLeft(5, 60), 0);
}

TEST(ScriptMath, IntegerOperatorsWrapAndNeverTrap) {
  // Division cuts toward zero, so -7 / 2 is -3 with remainder -1. A zero divisor gives 0, and kMin
  // / -1, whose true result is kMax + 1, gives kMax.
  const struct {
    IntOperator op;
    std::int32_t a, b, expected;
  } cases[] = {
      {IntOperator::Add, kMax, 1, kMin},
      {IntOperator::Subtract, kMin, 1, kMax},
      {IntOperator::Multiply, 65536, 65536, 0},
      {IntOperator::Divide, -7, 2, -3},
      {IntOperator::Divide, 7, 0, 0},
      {IntOperator::Divide, kMin, -1, kMax},
      {IntOperator::Remainder, -7, 2, -1},
      {IntOperator::Remainder, 7, 0, 0},
      {IntOperator::Remainder, kMin, -1, 0},
      {IntOperator::And, 12, 10, 8},
      {IntOperator::Or, 12, 10, 14},
      {IntOperator::Xor, 12, 10, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyIntOperator(c.op, c.a, c.b), c.expected)
        << int(c.op) << " " << c.a << " " << c.b;
  }
}

TEST(ScriptMath, TruncateSaturates) {
  EXPECT_EQ(TruncateToInt32(-3.9), -3);
  EXPECT_EQ(TruncateToInt32(1e20), kMax);
  EXPECT_EQ(TruncateToInt32(-1e20), kMin);
  EXPECT_EQ(TruncateToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ScriptMath, RandomStaysInItsRange) {
  platform::SeedRandom(12345);
  const struct {
    std::int32_t a, b, lo, hi;
  } spans[] = {{3, 3, 3, 3},
               {5, 1, 1, 5},
               {-2, 2, -2, 2},
               {kMin, kMax, kMin, kMax},
               {kMax - 1, kMax, kMax - 1, kMax},
               {kMin, kMin + 1, kMin, kMin + 1}};
  for (const auto& s : spans) {
    bool seenLo = false, seenHi = false;
    for (int i = 0; i < 300; ++i) {
      const std::int32_t v = DrawRandomBetween(s.a, s.b);
      ASSERT_GE(v, s.lo);
      ASSERT_LE(v, s.hi);
      seenLo |= v == s.lo;
      seenHi |= v == s.hi;
    }
    // The difference is taken in 64 bits because kMax - kMin does not fit in 32. Only spans of at
    // most ten values can be expected to hit both ends in 300 draws.
    if (static_cast<std::int64_t>(s.hi) - s.lo < 10) {
      EXPECT_TRUE(seenLo && seenHi) << s.a;
    }
  }
}

TEST(ScriptMath, RandomDrawsThreeNumbersPerTry) {
  // With seed 1 the numbers are 41, 18467, 6334: shift 41 % 16 = 9, v = (18467 << 9 & ~511) |
  // (6334 & 511); span 10 - 1 + 3 = 12.
  platform::SeedRandom(1);
  const std::uint32_t v = ((18467u << 9) & ~511u) | (6334u & 511u);
  const std::int32_t t = static_cast<std::int32_t>(v % 12);
  ASSERT_NE(t, 0);
  ASSERT_NE(1 + t - 2, 10);
  // Here v is 9455104 + 190 = 9455294 and t is 2, so the draw is 1 + 2 - 1 = 2. A t of 0 or 11
  // would give 0 or 11, outside 1 to 10, which is what the two asserts rule out.
  EXPECT_EQ(DrawRandomBetween(1, 10), 1 + t - 1);
}

}  // namespace
}  // namespace ruvo
