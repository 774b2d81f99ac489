// The arithmetic of the script: 32-bit integer operators, conversion of doubles to integers,
// random numbers and the fixed-point trigonometry of the variable commands.
#pragma once

#include <cstdint>

namespace ruvo {

// Truncates toward zero; values beyond the i32 range saturate, NaN gives 0.
std::int32_t TruncateToInt32(double value);

// Integer operators: + - * wrap; a division or remainder by zero gives 0; the one quotient outside
// the range (INT32_MIN / -1) saturates.
enum class IntOperator : std::uint8_t { Add, Subtract, Multiply, Divide, Remainder, And, Or, Xor };
std::int32_t ApplyIntOperator(IntOperator op, std::int32_t a, std::int32_t b);

// A random integer between a and b, both included, from the process-wide generator.
std::int32_t DrawRandomBetween(std::int32_t a, std::int32_t b);

// Fixed point: a precision p of 1 or more scales by 10^p (single precision); p <= 0 means no
// scaling. radius x cos(-angle) and radius x sin(-angle), the angle in degrees / 10^p.
std::int32_t CalcCircleX(std::int32_t radius, std::int32_t angle, std::int32_t precision);
std::int32_t CalcCircleY(std::int32_t radius, std::int32_t angle, std::int32_t precision);
// The direction from (x1, y1) to (x2, y2) in degrees 0..360 (clockwise on the screen), x 10^p.
std::int32_t CalcAngle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       std::int32_t precision);
// v / 10^p and v x 10^p, in single precision.
std::int32_t MoveDecimalPointLeft(std::int32_t value, std::int32_t precision);
std::int32_t MoveDecimalPointRight(std::int32_t value, std::int32_t precision);

}  // namespace ruvo
