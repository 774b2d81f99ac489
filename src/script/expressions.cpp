#include "script/expressions.h"

#include <cstdio>
#include <string>
#include <vector>

#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_math.h"
#include "script/script_vm.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"

namespace ruvo {
namespace {

using ExprTerm = Term<double>;

bool IsBitwise(std::uint8_t op) { return op >= expr_op::kAnd && op <= expr_op::kXor; }
bool IsMultiplicative(std::uint8_t op) {
  return op >= expr_op::kMultiply && op <= expr_op::kRemainder;
}
bool IsComparison(std::uint8_t op) { return op >= cond_op::kEqual && op <= cond_op::kGreaterEqual; }

double ApplyBitwise(double a, std::uint8_t op, double b) {
  const std::int32_t x = TruncateToInt32(a);
  const std::int32_t y = TruncateToInt32(b);
  if (op == expr_op::kAnd) return ApplyIntOperator(IntOperator::And, x, y);
  if (op == expr_op::kOr) return ApplyIntOperator(IntOperator::Or, x, y);
  return ApplyIntOperator(IntOperator::Xor, x, y);
}

double ApplyMultiplicative(double a, std::uint8_t op, double b) {
  if (op == expr_op::kMultiply) return a * b;
  if (op == expr_op::kDivide) return b == 0.0 ? 0.0 : a / b;
  return ApplyIntOperator(IntOperator::Remainder, TruncateToInt32(a), TruncateToInt32(b));
}

// One pass over the list: every chain of operators of the pass's class is folded left to right into
// one term, which carries the operator that follows the chain.
template <typename InClass, typename Apply>
std::vector<ExprTerm> FoldOperatorClass(std::span<const ExprTerm> in, InClass inClass,
                                        Apply apply) {
  std::vector<ExprTerm> out;
  bool chainOpen = false;
  double acc = 0;
  for (std::size_t k = 0; k < in.size(); ++k) {
    if (!inClass(in[k].op) || k + 1 == in.size()) {
      out.push_back(in[k]);
      continue;
    }
    acc = apply(chainOpen ? acc : in[k].value, in[k].op, in[k + 1].value);
    chainOpen = true;
    if (!inClass(in[k + 1].op)) {
      out.push_back({acc, in[k + 1].op});
      chainOpen = false;
      ++k;
    }
  }
  return out;
}

bool Compare(std::int32_t a, std::uint8_t op, std::int32_t b) {
  switch (op) {
    case cond_op::kEqual:
      return a == b;
    case cond_op::kNotEqual:
      return a != b;
    case cond_op::kLess:
      return a < b;
    case cond_op::kGreater:
      return a > b;
    case cond_op::kLessEqual:
      return a <= b;
    default:
      return a >= b;
  }
}

void ReportBadOperator(ScriptVm& vm, std::uint8_t op) {
  char text[120];
  std::snprintf(text, sizeof text, "演算子が不正です　『%.60s 0x%02X』",
                std::string(vm.commandName).c_str(), op);
  ReportScriptErrorUtf8(vm, text);
}

// Reads the terms of one list up to its end operator; nested lists are evaluated by `nested`.
template <typename Value, typename Nested>
bool ReadTerms(ScriptVm& vm, std::vector<Term<Value>>& terms, Nested nested) {
  std::uint8_t badOperator = 0;
  for (;;) {
    if (vm.halted) return false;
    const std::uint8_t marker = FetchRawU8(vm);
    const Value value = marker == kNestedTermMarker ? nested() : static_cast<Value>(FetchInt(vm));
    const std::uint8_t op = FetchRawU8(vm);
    if (op > kHighestOperator && badOperator == 0) badOperator = op;
    terms.push_back({value, op});
    if (op == 0) break;
  }
  if (badOperator == 0) return !vm.halted;
  ReportBadOperator(vm, badOperator);
  return false;
}

double ReadExpression(ScriptVm& vm, FetchScope& scope) {
  if (scope.TooDeep()) {
    HaltOnUnknownOperand(vm, kNestedTermMarker);
    return 0;
  }
  std::vector<Term<double>> terms;
  const auto nested = [&vm] {
    FetchScope inner(vm);
    return ReadExpression(vm, inner);
  };
  return ReadTerms(vm, terms, nested) ? CombineExpressionTerms(terms) : 0;
}

std::int32_t ReadCondition(ScriptVm& vm, FetchScope& scope) {
  if (scope.TooDeep()) {
    HaltOnUnknownOperand(vm, kNestedTermMarker);
    return 0;
  }
  std::vector<Term<std::int32_t>> terms;
  const auto nested = [&vm] {
    FetchScope inner(vm);
    return ReadCondition(vm, inner);
  };
  return ReadTerms(vm, terms, nested) ? CombineConditionTerms(terms) : 0;
}

void TraceResult(ScriptVm& vm, const FetchScope& scope, std::int32_t value) {
  if (scope.Outermost() && vm.engine.debug.debugMode) AppendTraceArg(vm.engine.debug, std::to_string(value));
}

}  // namespace

double EvalExpression(ScriptVm& vm) {
  FetchScope scope(vm);
  const double value = ReadExpression(vm, scope);
  TraceResult(vm, scope, TruncateToInt32(value));
  return value;
}

std::int32_t EvalCondition(ScriptVm& vm) {
  FetchScope scope(vm);
  const std::int32_t value = ReadCondition(vm, scope);
  TraceResult(vm, scope, value);
  return value;
}

double CombineExpressionTerms(std::span<const ExprTerm> terms) {
  if (terms.empty()) return 0;
  if (terms.size() == 1) return terms[0].value;
  const std::vector<ExprTerm> bitwise = FoldOperatorClass(terms, IsBitwise, ApplyBitwise);
  const std::vector<ExprTerm> products =
      FoldOperatorClass(bitwise, IsMultiplicative, ApplyMultiplicative);
  double sum = products[0].value;
  for (std::size_t i = 1; i < products.size(); ++i) {
    if (products[i - 1].op == expr_op::kSubtract) {
      sum -= products[i].value;
    } else {
      sum += products[i].value;
    }
  }
  return sum;
}

std::int32_t CombineConditionTerms(std::span<const Term<std::int32_t>> terms) {
  if (terms.empty()) return 0;
  if (terms.size() == 1) return terms[0].value != 0 ? 1 : 0;
  // Comparison pass: a < b < c means (a < b) and (b < c).
  std::vector<Term<std::int32_t>> truths;
  bool chain = true;
  for (std::size_t k = 0; k < terms.size(); ++k) {
    if (!IsComparison(terms[k].op) || k + 1 == terms.size()) {
      truths.push_back({terms[k].value != 0 ? 1 : 0, terms[k].op});
      continue;
    }
    chain = chain && Compare(terms[k].value, terms[k].op, terms[k + 1].value);
    if (!IsComparison(terms[k + 1].op)) {
      truths.push_back({chain ? 1 : 0, terms[k + 1].op});
      chain = true;
      ++k;
    }
  }
  // Logic pass: and / or strictly left to right.
  bool result = truths[0].value != 0;
  for (std::size_t i = 1; i < truths.size(); ++i) {
    const bool value = truths[i].value != 0;
    result = truths[i - 1].op == cond_op::kOr ? (result || value) : (result && value);
  }
  return result ? 1 : 0;
}

}  // namespace ruvo
