#include "script/expressions.h"

#include <cstdio>
#include <string>

#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_math.h"
#include "script/script_vm.h"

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

// One pass of the evaluation as a stream of terms: every chain of operators of the pass's class is
// folded left to right into one term, which carries the operator that follows the chain; other
// terms go through as they are. The list's last term goes through as it is too (it carries the
// end operator). Each folded or passed term goes on to `out`.
template <typename InClass, typename Apply, typename Out>
class OperatorClassFold {
 public:
  OperatorClassFold(InClass inClass, Apply apply, Out out)
      : inClass_(inClass), apply_(apply), out_(out) {}

  void Add(double value, std::uint8_t op, bool last) {
    if (waiting_) {
      acc_ = apply_(chainOpen_ ? acc_ : waitingValue_, waitingOp_, value);
      chainOpen_ = true;
      waiting_ = false;
      if (!inClass_(op)) {
        out_(acc_, op, last);
        chainOpen_ = false;
        return;  // this term was the chain's right operand
      }
    }
    if (!inClass_(op) || last) {
      out_(value, op, last);
      return;
    }
    waiting_ = true;
    waitingValue_ = value;
    waitingOp_ = op;
  }

 private:
  InClass inClass_;
  Apply apply_;
  Out out_;
  bool chainOpen_ = false;
  bool waiting_ = false;  // a term whose operator joins it to the next one
  double acc_ = 0;
  double waitingValue_ = 0;
  std::uint8_t waitingOp_ = 0;
};

// The passes of an expression one after the other over a stream of terms, without a list: bitwise,
// then multiplicative, then the sum.
class ExpressionFold {
 public:
  void Add(double value, std::uint8_t op, bool last) { bitwise_.Add(value, op, last); }
  double Result() const { return sum_; }

 private:
  struct Sum {
    ExpressionFold* self;
    void operator()(double value, std::uint8_t op, bool) const { self->AddToSum(value, op); }
  };
  struct Products {
    ExpressionFold* self;
    void operator()(double value, std::uint8_t op, bool last) const {
      self->products_.Add(value, op, last);
    }
  };
  void AddToSum(double value, std::uint8_t op) {
    if (!started_) {
      sum_ = value;
      started_ = true;
    } else if (previousOp_ == expr_op::kSubtract) {
      sum_ -= value;
    } else {
      sum_ += value;
    }
    previousOp_ = op;
  }

  bool started_ = false;
  double sum_ = 0;
  std::uint8_t previousOp_ = 0;
  OperatorClassFold<bool (*)(std::uint8_t), double (*)(double, std::uint8_t, double), Sum>
      products_{IsMultiplicative, ApplyMultiplicative, Sum{this}};
  OperatorClassFold<bool (*)(std::uint8_t), double (*)(double, std::uint8_t, double), Products>
      bitwise_{IsBitwise, ApplyBitwise, Products{this}};
};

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

// The two passes of a condition over a stream of terms, without a list: chains of comparisons
// (a < b < c means both), then "and" and "or" strictly left to right.
class ConditionFold {
 public:
  void Add(std::int32_t value, std::uint8_t op, bool last) {
    if (waiting_) {
      waiting_ = false;
      chain_ = chain_ && Compare(waitingValue_, waitingOp_, value);
      if (!IsComparison(op)) {
        AddTruth(chain_, op);
        chain_ = true;
        return;  // this term was the comparison's right operand
      }
    }
    if (!IsComparison(op) || last) {
      AddTruth(value != 0, op);
      return;
    }
    waiting_ = true;
    waitingValue_ = value;
    waitingOp_ = op;
  }
  std::int32_t Result() const { return result_ ? 1 : 0; }

 private:
  void AddTruth(bool value, std::uint8_t op) {
    if (!started_) {
      result_ = value;
      started_ = true;
    } else {
      result_ = previousOp_ == cond_op::kOr ? (result_ || value) : (result_ && value);
    }
    previousOp_ = op;
  }

  bool chain_ = true;
  bool waiting_ = false;  // a term whose comparison takes the next one
  std::int32_t waitingValue_ = 0;
  std::uint8_t waitingOp_ = 0;
  bool started_ = false;
  bool result_ = false;
  std::uint8_t previousOp_ = 0;
};

// Reads the terms of one list up to its end operator into `fold`, evaluating nested lists with
// `nested`. False (the value is then 0) after an operator above 8 or when the context halted.
template <typename Value, typename Fold, typename Nested>
bool ReadTerms(ScriptVm& vm, Fold& fold, Nested nested) {
  std::uint8_t badOperator = 0;
  for (;;) {
    if (vm.halted) return false;
    const std::uint8_t marker = FetchRawU8(vm);
    const Value value = marker == kNestedTermMarker ? nested() : static_cast<Value>(FetchInt(vm));
    const std::uint8_t op = FetchRawU8(vm);
    if (op > kHighestOperator && badOperator == 0) badOperator = op;
    fold.Add(value, op, op == 0);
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
  ExpressionFold fold;
  const auto nested = [&vm] {
    FetchScope inner(vm);
    return ReadExpression(vm, inner);
  };
  return ReadTerms<double>(vm, fold, nested) ? fold.Result() : 0;
}

std::int32_t ReadCondition(ScriptVm& vm, FetchScope& scope) {
  if (scope.TooDeep()) {
    HaltOnUnknownOperand(vm, kNestedTermMarker);
    return 0;
  }
  ConditionFold fold;
  const auto nested = [&vm] {
    FetchScope inner(vm);
    return ReadCondition(vm, inner);
  };
  return ReadTerms<std::int32_t>(vm, fold, nested) ? fold.Result() : 0;
}

void TraceResult(ScriptVm& vm, const FetchScope& scope, std::int32_t value) {
  if (scope.Outermost() && vm.engine.debug.debugMode)
    AppendTraceArg(vm.engine.debug, std::to_string(value));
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
  ExpressionFold fold;
  for (std::size_t k = 0; k < terms.size(); ++k)
    fold.Add(terms[k].value, terms[k].op, k + 1 == terms.size());
  return fold.Result();
}

std::int32_t CombineConditionTerms(std::span<const Term<std::int32_t>> terms) {
  ConditionFold fold;
  for (std::size_t k = 0; k < terms.size(); ++k)
    fold.Add(terms[k].value, terms[k].op, k + 1 == terms.size());
  return fold.Result();
}

}  // namespace ruvo
