/*
 * Turns script operands into 32-bit results that stay defined on overflow, zero divisors and huge
 * scales. The trigonometry and decimal shifts work in floating point, scale through PowerOfTen and
 * return through TruncateToInt32, which catches out-of-range values. The integer operators handle
 * their own edge cases. The random draw advances the process-wide generator, so it affects later
 * draws elsewhere.
 */
#include "script/script_math.h"

#include <cmath>
#include <limits>

#include "platform/crt_random.h"

namespace ruvo {
namespace {

// The games' trigonometry uses pi rounded to single precision.
constexpr double kSinglePi = static_cast<double>(3.14159265358979f);

// Stops once the scale overflows to infinity, at the 39th factor, so a huge precision cannot loop
// for billions of steps. Dividing by infinity then gives 0.
float PowerOfTen(std::int32_t precision) {
  float scale = 1.0f;
  for (std::int32_t i = 0; i < precision && std::isfinite(scale); ++i) scale *= 10.0f;
  return scale;
}

double AngleInRadians(std::int32_t angle, std::int32_t precision) {
  double degrees = angle;
  if (precision >= 1) degrees /= PowerOfTen(precision);
  return -degrees * kSinglePi / 180.0;
}

}  // namespace

std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  // The bound lies one below the minimum because -2147483648.5 still truncates to a value that
  // fits.
  if (value <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t ApplyIntOperator(IntOperator op, std::int32_t a, std::int32_t b) {
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  switch (op) {
    case IntOperator::Add:
      return static_cast<std::int32_t>(ua + ub);
    case IntOperator::Subtract:
      return static_cast<std::int32_t>(ua - ub);
    case IntOperator::Multiply:
      return static_cast<std::int32_t>(ua * ub);
    case IntOperator::Divide:
      if (b == 0) return 0;
      if (a == std::numeric_limits<std::int32_t>::min() && b == -1) {
        return std::numeric_limits<std::int32_t>::max();
      }
      return a / b;
    case IntOperator::Remainder:
      // INT32_MIN % -1 is undefined in C++, and any remainder by -1 is 0 anyway.
      if (b == 0 || b == -1) return 0;
      return a % b;
    case IntOperator::And:
      return a & b;
    case IntOperator::Or:
      return a | b;
    case IntOperator::Xor:
      return a ^ b;
  }
  return 0;
}

std::int32_t DrawRandomBetween(std::int32_t a, std::int32_t b) {
  const std::int64_t lo = a < b ? a : b;
  const std::int64_t hi = a < b ? b : a;
  // In 64 bits the span cannot wrap: for spans wider than the drawn values (30 bits) the result
  // stays in the lower part of the range.
  const std::int64_t span = hi - lo + 3;
  for (;;) {
    // Each try draws shift, high and low in this order; reordering changes the results for a given
    // seed. With shift 4, low supplies the bottom four bits and high the rest.
    const int shift = platform::Random() % 16;
    const std::uint32_t mask = ~0u << shift;
    const std::uint32_t high = static_cast<std::uint32_t>(platform::Random()) << shift;
    const std::uint32_t low = static_cast<std::uint32_t>(platform::Random());
    const std::int64_t t = static_cast<std::int64_t>((high & mask) | (low & ~mask)) % span;
    // The two spare values at the ends of the span are drawn again: for 5 to 7 the span is 5, and
    // t from 1 to 3 gives 5 to 7.
    if (t != 0 && lo + t - 2 != hi) return static_cast<std::int32_t>(lo + t - 1);
  }
}

std::int32_t CalcCircleX(std::int32_t radius, std::int32_t angle, std::int32_t precision) {
  return TruncateToInt32(radius * std::cos(AngleInRadians(angle, precision)));
}

std::int32_t CalcCircleY(std::int32_t radius, std::int32_t angle, std::int32_t precision) {
  return TruncateToInt32(radius * std::sin(AngleInRadians(angle, precision)));
}

std::int32_t CalcAngle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       std::int32_t precision) {
  const double dy = static_cast<double>(y2) - y1;
  const double dx = static_cast<double>(x2) - x1;
  double degrees = std::atan2(dy, dx) * 180.0 / kSinglePi;
  // From (0, 0) to (0, -5) atan2 gives -90 degrees, which becomes 270, or 2700 at precision 1.
  if (degrees < 0) degrees += 360.0;
  if (precision >= 1) degrees *= PowerOfTen(precision);
  return TruncateToInt32(degrees);
}

std::int32_t MoveDecimalPointLeft(std::int32_t value, std::int32_t precision) {
  if (precision <= 0) return value;
  // A float holds 24 significant bits, so values beyond 16777216 may be rounded before the
  // division.
  return TruncateToInt32(static_cast<float>(value) / PowerOfTen(precision));
}

std::int32_t MoveDecimalPointRight(std::int32_t value, std::int32_t precision) {
  if (precision <= 0) return value;
  return TruncateToInt32(PowerOfTen(precision) * static_cast<float>(value));
}

}  // namespace ruvo
