/*
 * The folding of expression and condition terms is tested first on hand-written lists, then on
 * random lists against a plain reference, and last through the evaluators that read operands from
 * script code. A term holds a value and the operator that follows it, and the last one carries the
 * end operator. Expressions are computed in doubles and conditions in 32-bit integers, with
 * different meanings for the same operator numbers.
 */
#include "script/expressions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "script/debug/command_trace.h"
#include "script/script_math.h"
#include "script/script_vm_fixture.h"
#include "shell/debug/debug_ini.h"

namespace ruvo {
namespace {

// Bitwise operators bind tightest, then * / %, then + and -; equals go left to right. So 6 | 1 + 1
// is 7 + 1 = 8, where C would give 6, and 1 + 12 & 10 * 2 - 1 is 1 + 8 * 2 - 1 = 16.
TEST(CombineExpressionTerms, UsesTheProgramsPrecedence) {
  using namespace expr_op;
  const struct {
    const char* text;
    std::vector<Term<double>> terms;
    std::int32_t stored;
  } cases[] = {
      {"2 + 3 * 4", {{2, kAdd}, {3, kMultiply}, {4, kEnd}}, 14},
      {"10 - 4 - 3", {{10, kSubtract}, {4, kSubtract}, {3, kEnd}}, 3},
      {"7 & 3 * 2", {{7, kAnd}, {3, kMultiply}, {2, kEnd}}, 6},
      {"6 | 1 + 1", {{6, kOr}, {1, kAdd}, {1, kEnd}}, 8},
      {"7 / 2", {{7, kDivide}, {2, kEnd}}, 3},
      {"-7 / 2", {{-7, kDivide}, {2, kEnd}}, -3},
      {"7 % 3 * 2", {{7, kRemainder}, {3, kMultiply}, {2, kEnd}}, 2},
      {"12 & 10", {{12, kAnd}, {10, kEnd}}, 8},
      {"12 & 10 ^ 3 | 16", {{12, kAnd}, {10, kXor}, {3, kOr}, {16, kEnd}}, 27},
      {"1 + 12 & 10 * 2 - 1",
       {{1, kAdd}, {12, kAnd}, {10, kMultiply}, {2, kSubtract}, {1, kEnd}},
       16},
      {"7 / 2 * 2", {{7, kDivide}, {2, kMultiply}, {2, kEnd}}, 7},  // doubles, not integers
      {"5", {{5, kEnd}}, 5},
      {"1 / 0", {{1, kDivide}, {0, kEnd}}, 0},
      {"1 % 0 + 4", {{1, kRemainder}, {0, kAdd}, {4, kEnd}}, 4},
      {"2147483647 * 4", {{2147483647, kMultiply}, {4, kEnd}}, 2147483647},
  };
  for (const auto& c : cases) {
    // Only the final value is truncated, toward zero: -3.5 becomes -3, and a product beyond the
    // 32-bit range stops at 2147483647.
    EXPECT_EQ(TruncateToInt32(CombineExpressionTerms(c.terms)), c.stored) << c.text;
  }
}

// "and" and "or" have equal rank: 1 or 0 and 0 is (1 or 0) and 0 = 0, while a stronger "and" would
// give 1. A chain such as 3 > 2 > 2 compares neighbours, so 2 > 2 makes it 0.
TEST(CombineConditionTerms, ComparesInChainsThenCombinesLeftToRight) {
  using namespace cond_op;
  const struct {
    const char* text;
    std::vector<Term<std::int32_t>> terms;
    std::int32_t result;
  } cases[] = {
      {"1 or 0 and 0", {{1, kOr}, {0, kAnd}, {0, kEnd}}, 0},
      {"0 and 0 or 1", {{0, kAnd}, {0, kOr}, {1, kEnd}}, 1},
      {"1 < 2 < 3", {{1, kLess}, {2, kLess}, {3, kEnd}}, 1},
      {"3 > 2 > 2", {{3, kGreater}, {2, kGreater}, {2, kEnd}}, 0},
      {"5", {{5, kEnd}}, 1},
      {"0", {{0, kEnd}}, 0},
      {"-1 < 0", {{-1, kLess}, {0, kEnd}}, 1},
      {"2 == 2 and 3 != 3", {{2, kEqual}, {2, kAnd}, {3, kNotEqual}, {3, kEnd}}, 0},
      {"4 <= 4 or 1 >= 2", {{4, kLessEqual}, {4, kOr}, {1, kGreaterEqual}, {2, kEnd}}, 1},
      {"7 and 1 == 1", {{7, kAnd}, {1, kEqual}, {1, kEnd}}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CombineConditionTerms(c.terms), c.result) << c.text;
}

// The evaluation as the lists of terms go through their passes one after the other, written
// plainly; the evaluators fold the terms as they arrive and must agree with it everywhere.
template <typename Value, typename InClass, typename Apply>
std::vector<Term<Value>> ReferencePass(const std::vector<Term<Value>>& in, InClass inClass,
                                       Apply apply) {
  std::vector<Term<Value>> out;
  // True while acc holds the unfinished result of a run of operators of this class.
  bool open = false;
  Value acc{};
  for (std::size_t k = 0; k < in.size(); ++k) {
    // A term outside the class goes to the next pass unchanged. The last term has no right
    // operand; its operator must lie outside the class, as the end operator 0 does, for a run
    // before it to be closed.
    if (!inClass(in[k].op) || k + 1 == in.size()) {
      out.push_back(in[k]);
      continue;
    }
    // Inside a run the left side is the result so far: for 12 & 10 ^ 3 the second step computes 8
    // ^ 3 = 11 and not 10 ^ 3.
    acc = apply(open ? acc : in[k].value, in[k].op, in[k + 1].value);
    open = true;
    // The run ends here. Its result takes over the operator behind the right operand, and that
    // operand is skipped because it is already used up.
    if (!inClass(in[k + 1].op)) {
      out.push_back({acc, in[k + 1].op});
      open = false;
      ++k;
    }
  }
  return out;
}

// Each pass shortens the list for the next. 1 + 12 & 10 * 2 - 1 becomes 1 + 8 * 2 - 1 after the
// bitwise pass, 1 + 16 - 1 after the products, and then 16.
double ReferenceExpression(const std::vector<Term<double>>& terms) {
  // An empty list counts as 0, and products[0] below relies on there being a term.
  if (terms.empty()) return 0;
  const auto bitwise = ReferencePass(
      terms, [](std::uint8_t op) { return op >= 6 && op <= 8; },
      [](double a, std::uint8_t op, double b) {
        const std::int32_t x = TruncateToInt32(a), y = TruncateToInt32(b);
        return static_cast<double>(op == 6 ? (x & y) : op == 7 ? (x | y) : (x ^ y));
      });
  const auto products = ReferencePass(
      bitwise, [](std::uint8_t op) { return op >= 3 && op <= 5; },
      [](double a, std::uint8_t op, double b) {
        if (op == 3) return a * b;
        // A zero divisor gives 0 instead of the infinity or NaN of double division.
        if (op == 4) return b == 0.0 ? 0.0 : a / b;
        return static_cast<double>(
            ApplyIntOperator(IntOperator::Remainder, TruncateToInt32(a), TruncateToInt32(b)));
      });
  double sum = products[0].value;
  // A term's sign comes from the operator stored with the term before it.
  for (std::size_t i = 1; i < products.size(); ++i)
    sum += products[i - 1].op == 2 ? -products[i].value : products[i].value;
  return sum;
}

std::int32_t ReferenceCondition(const std::vector<Term<std::int32_t>>& terms) {
  if (terms.empty()) return 0;
  std::vector<Term<std::int32_t>> truths;
  // Stays true as long as every comparison of the current chain has held.
  bool chain = true;
  const auto comparison = [](std::uint8_t op) { return op >= 1 && op <= 6; };
  for (std::size_t k = 0; k < terms.size(); ++k) {
    // A value outside any comparison is true when it is not zero, as the 7 in "7 and 1 == 1". The
    // last operand of a chain does not get here, because the chain's end skips it.
    if (!comparison(terms[k].op) || k + 1 == terms.size()) {
      truths.push_back({terms[k].value != 0, terms[k].op});
      continue;
    }
    const std::int32_t a = terms[k].value, b = terms[k + 1].value;
    const std::uint8_t op = terms[k].op;
    chain = chain && (op == 1   ? a == b
                      : op == 2 ? a != b
                      : op == 3 ? a < b
                      : op == 4 ? a > b
                      : op == 5 ? a <= b
                                : a >= b);
    // If another comparison follows, the right operand becomes the next left one; otherwise the
    // chain yields one truth and the next chain starts afresh.
    if (!comparison(terms[k + 1].op)) {
      truths.push_back({chain, terms[k + 1].op});
      chain = true;
      ++k;
    }
  }
  bool result = truths[0].value != 0;
  for (std::size_t i = 1; i < truths.size(); ++i)
    result = truths[i - 1].op == 8 ? (result || truths[i].value) : (result && truths[i].value);
  return result ? 1 : 0;
}

TEST(CombineTerms, AgreeWithThePassesOverWholeListsOnRandomLists) {
  // The fixed seed repeats the same lists on every run with the same library, so a reported round
  // can be found again.
  std::mt19937 random(20250101);
  // Operators 1 to 8 are valid in both kinds of list, so one draw serves both, and the small
  // values bring zero divisors and equal operands up often.
  std::uniform_int_distribution<int> length(1, 12), opOf(1, 8), valueOf(-6, 6);
  for (int round = 0; round < 20000; ++round) {
    const int n = length(random);
    std::vector<Term<double>> expression;
    std::vector<Term<std::int32_t>> condition;
    for (int k = 0; k < n; ++k) {
      const auto op = static_cast<std::uint8_t>(k + 1 == n ? 0 : opOf(random));
      const int value = valueOf(random);
      expression.push_back({static_cast<double>(value), op});
      condition.push_back({value, op});
    }
    // The doubles are compared exactly, so the evaluator must round in the same order of steps as
    // the reference.
    ASSERT_EQ(CombineExpressionTerms(expression), ReferenceExpression(expression)) << round;
    ASSERT_EQ(CombineConditionTerms(condition), ReferenceCondition(condition)) << round;
  }
}

}  // namespace
}  // namespace ruvo

namespace ruvo {
namespace {

class ExpressionOperandTest : public testing::ScriptVmFixture {
 protected:
  // Puts process 0 on the operand that follows the no-operation of a one-line script.
  void LoadOperand(std::string_view rawLine) {
    LoadScript(rawLine);
    // The evaluators expect the ip on the operand itself, so it is moved past the two bytes of
    // 0xFFFF.
    Frame().ip = CodeAt(2);
  }
};

TEST_F(ExpressionOperandTest, NestedConditionsEvaluateTheirParenthesisFirst) {
  const struct {
    std::int32_t a, b, c, result;
  } cases[] = {{1, 0, 2, 1}, {0, 1, 2, 1}, {0, 0, 2, 0}, {1, 1, 3, 0}};
  for (const auto& c : cases) {
    DI(0) = c.a;
    DI(1) = c.b;
    DI(2) = c.c;
    LoadOperand("raw 0xFFFF cond (DI[0] == 1 or DI[1] == 1) and DI[2] == 2");
    EXPECT_EQ(EvalCondition(vm), c.result) << c.a << c.b << c.c;
    // The whole operand has to be consumed, or the next instruction would be read from its middle.
    EXPECT_EQ(Frame().ip, seen.size);
  }
}

TEST_F(ExpressionOperandTest, NestedExpressionsAndTheirTrace) {
  DI(3) = 5;
  DI(5) = 4;
  engine.debug.debugMode = true;
  // Operand texts are appended to the current trace line, so a new one is begun to hold this
  // expression alone.
  TraceCommand(engine.debug, "x", 0, 1, 1);
  LoadOperand("raw 0xFFFF expr (1 + 2) * DI[DI[#3]] - 7 / 2");
  // DI[DI[#3]] is DI[5] = 4, so the value is 3 * 4 - 3.5 = 8.5; the index reads inside leave no
  // trace text of their own.
  EXPECT_DOUBLE_EQ(EvalExpression(vm), 8.5);
  engine.debug.debugMode = false;
  EXPECT_EQ(TraceArgs(), "; 8");  // one text for the whole expression, truncated
}

TEST_F(ExpressionOperandTest, AnOperatorAboveEightIsAnErrorAndGivesZero) {
  // Terms: value 5, operator 9; value 1, operator 0. The whole operand is consumed.
  SetCode(testing::CodeBytes().U8(0).Imm(5).U8(9).U8(0).Imm(1).U8(0));
  EXPECT_EQ(EvalExpression(vm), 0.0);
  // Reading goes on after the bad operator: two terms of seven bytes each put the ip at 14. The
  // error is reported once and the script may continue.
  EXPECT_EQ(Frame().ip, 14u);
  EXPECT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_FALSE(vm.halted);
}

TEST_F(ExpressionOperandTest, RunawayNestingHalts) {
  testing::CodeBytes code;
  // A thousand markers open one level after another with no value behind them. Unlike the unknown
  // operator, this stops the vm.
  for (int i = 0; i < 1000; ++i) code.U8(kNestedTermMarker);
  SetCode(code);
  EXPECT_EQ(EvalCondition(vm), 0);
  EXPECT_TRUE(vm.halted);
}

}  // namespace
}  // namespace ruvo
