// Arithmetic expressions and conditions: flat lists of terms joined by operator bytes, evaluated in
// passes that give each operator class its rank. Bitwise operators bind tightest, then * / %, then
// + -; in conditions the comparisons bind tighter than "and" and "or", which have equal rank.
#pragma once

#include <cstdint>
#include <span>

namespace ruvo {

struct ScriptVm;

// Operator bytes of an expression (0 ends a list).
namespace expr_op {
constexpr std::uint8_t kEnd = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4,
                       kRemainder = 5, kAnd = 6, kOr = 7, kXor = 8;
}  // namespace expr_op
// Operator bytes of a condition (0 ends a list).
namespace cond_op {
constexpr std::uint8_t kEnd = 0, kEqual = 1, kNotEqual = 2, kLess = 3, kGreater = 4, kLessEqual = 5,
                       kGreaterEqual = 6, kAnd = 7, kOr = 8;
}  // namespace cond_op
constexpr std::uint8_t kHighestOperator = 8;
// A term marker of this value is followed by a nested (parenthesised) list.
constexpr std::uint8_t kNestedTermMarker = 1;

// A value and the operator that follows it; the last term's operator is the end (0).
template <typename Value>
struct Term {
  Value value;
  std::uint8_t op;
};

// The value of a term list whose operators are all 0..8. Division and remainder by zero give 0.
double CombineExpressionTerms(std::span<const Term<double>> terms);
// 1 or 0 for a term list whose operators are all 0..8.
std::int32_t CombineConditionTerms(std::span<const Term<std::int32_t>> terms);

// Read one expression or condition operand at `ip` of the current process. Each term is a marker
// byte (kNestedTermMarker: a nested list follows; anything else: a value operand) and an operator
// byte. An operator byte above 8 is a script error and gives 0. Callers store an expression's value
// truncated toward zero.
double EvalExpression(ScriptVm& vm);
std::int32_t EvalCondition(ScriptVm& vm);

}  // namespace ruvo
