/*
 * Reads operands and formulas from the token stream and builds the structures that hold them.
 * ParseValue handles a single operand and calls itself for a computed array index;
 * ParseFormulaList chains such operands with operators and calls itself for parentheses. A formula
 * stops at the first token that is not an operator and leaves it in the stream for the caller.
 * Strings and label names are returned in the game code page, and faults are thrown as
 * SourceError.
 */
#include "common/script_operand_parser.h"

#include <array>
#include <limits>
#include <span>
#include <string_view>

#include "common/game_text.h"
#include "common/scenario_file_writer.h"
#include "common/script_error.h"

namespace ruvo::tools {
namespace {

// The order must match the VariableArray enumerators, because FindArray and VariableArrayName cast
// between position and enumerator.
constexpr std::array<const char*, 6> kArrayNames = {"DI", "DG", "DT", "SI", "SG", "ST"};

// Codes start at 1 because TakeOperator returns 0 for no operator. They are unique only within one
// table: 1 is "+" in an expression and "==" in a condition.
struct OperatorSpelling {
  std::string_view text;
  std::uint8_t code;
};
constexpr OperatorSpelling kExpressionOperators[] = {
    {"+", 1}, {"-", 2}, {"*", 3}, {"/", 4}, {"%", 5}, {"&", 6}, {"|", 7}, {"^", 8},
};
constexpr OperatorSpelling kConditionOperators[] = {
    {"==", 1}, {"!=", 2}, {"<", 3},   {">", 4},  {"<=", 5},
    {">=", 6}, {"&&", 7}, {"and", 7}, {"||", 8}, {"or", 8},
};

// The second character is enough: the lexer has already refused numbers such as "1x5".
bool IsHexToken(const Token& token) {
  return token.text.size() > 2 && (token.text[1] | 0x20) == 'x';
}

bool FindArray(const Token& token, VariableArray& array) {
  if (token.kind != TokenKind::Identifier) return false;
  for (std::size_t i = 0; i < kArrayNames.size(); ++i) {
    if (token.text == kArrayNames[i]) {
      array = static_cast<VariableArray>(i);
      return true;
    }
  }
  return false;
}

// Identifiers count too, for "and" and "or". A string literal never matches, even when its
// contents are "+".
bool Matches(const Token& token, std::string_view text) {
  return (token.kind == TokenKind::Punct || token.kind == TokenKind::Identifier) &&
         token.text == text;
}

std::span<const OperatorSpelling> OperatorsOf(FormulaKind kind) {
  if (kind == FormulaKind::Expression) return kExpressionOperators;
  return kConditionOperators;
}

const OperatorSpelling* FindOperator(const Token& token,
                                     std::span<const OperatorSpelling> operators) {
  for (const OperatorSpelling& op : operators) {
    if (Matches(token, op.text)) return &op;
  }
  return nullptr;
}

}  // namespace

std::string ToScenarioText(int codePage, std::string_view utf8) {
  GameText converted = ConvertToGameText(codePage, utf8);
  if (!converted.ok) throw SourceError(DescribeConversionFailure(converted, codePage));
  return std::move(converted.text);
}

const char* VariableArrayName(VariableArray array) {
  return kArrayNames[static_cast<std::size_t>(array)];
}

std::int64_t OperandParser::ParseInteger(std::int64_t minimum, std::int64_t maximum) {
  const bool negative = tokens_.TakePunct("-");
  const Token token = tokens_.Next();
  if (token.kind != TokenKind::Number)
    throw SourceError("expected a number, found " + DescribeToken(token));
  // Widened before negation, so 2147483648 can become -2147483648 rather than wrap as unsigned.
  const std::int64_t value = negative ? -static_cast<std::int64_t>(token.number) : token.number;
  if (value < minimum || value > maximum) {
    throw SourceError("number " + std::string(negative ? "-" : "") + token.text + " is outside " +
                      std::to_string(minimum) + ".." + std::to_string(maximum));
  }
  return value;
}

// Decimal numbers are signed 32-bit values; hexadecimal ones may give all 32 bits.
std::int32_t OperandParser::ParseImmediate() {
  const bool hex = tokens_.Peek().kind == TokenKind::Number && IsHexToken(tokens_.Peek());
  const std::int64_t maximum =
      hex ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::int32_t>::max();
  const std::int64_t value = ParseInteger(std::numeric_limits<std::int32_t>::min(), maximum);
  // 0xFFFFFFFF passes as 4294967295 and becomes -1 here; decimal 4294967295 was refused above.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string OperandParser::ParseString() {
  const Token token = tokens_.Next();
  if (token.kind != TokenKind::String)
    throw SourceError("expected a string, found " + DescribeToken(token));
  std::string text = ToScenarioText(codePage_, token.text);
  // Measured after conversion, as the limit counts code page bytes and not UTF-8 bytes.
  if (text.size() > kMaxScenarioStringBytes) {
    throw SourceError("a string of " + std::to_string(text.size()) +
                      " bytes in the game code page is too long (at most " +
                      std::to_string(kMaxScenarioStringBytes) + ")");
  }
  return text;
}

std::string OperandParser::ParseLabelName() {
  const Token token = tokens_.Next();
  if (token.kind != TokenKind::Identifier)
    throw SourceError("expected a label name, found " + DescribeToken(token));
  return ToScenarioText(codePage_, token.text);
}

ValueOperand OperandParser::ParseValue() {
  ValueOperand operand;
  const Token& first = tokens_.Peek();
  if (first.kind == TokenKind::Number || Matches(first, "-")) {
    operand.immediate = ParseImmediate();
    return operand;
  }
  if (Matches(first, "#")) {
    tokens_.Next();
    operand.immediate = ParseImmediate();
    return operand;
  }
  if (first.kind == TokenKind::String) {
    operand.kind = ValueOperand::Kind::String;
    operand.text = ParseString();
    return operand;
  }
  VariableArray array{};
  // An array name counts only with "[" as the next token; a bare "DI" is an error.
  if (!FindArray(first, array) || !tokens_.IsPunct("[", 1)) {
    throw SourceError(
        "expected an operand (a number, a string or a DI, DG, DT, SI, SG or ST cell), found " +
        DescribeToken(first));
  }
  tokens_.Next();
  tokens_.Next();
  operand.kind = ValueOperand::Kind::Variable;
  operand.array = array;
  // A plain number followed by "]" is stored directly: DI[5] sets directIndex to 5. Other forms,
  // such as DI[DG[2]] or DI[-1], become an operand of their own.
  if (tokens_.Peek().kind == TokenKind::Number && tokens_.IsPunct("]", 1)) {
    operand.directIndex = tokens_.Next().number;
  } else {
    auto index = std::make_unique<ValueOperand>(ParseValue());
    if (!index->IsInteger())
      throw SourceError(std::string("the index of ") + VariableArrayName(array) +
                        " must be an integer");
    operand.index = std::move(index);
  }
  tokens_.ExpectPunct("]", std::string("\"]\" after the index of ") + VariableArrayName(array));
  return operand;
}

std::uint8_t OperandParser::TakeOperator(FormulaKind kind) {
  const Token& token = tokens_.Peek();
  if (const OperatorSpelling* op = FindOperator(token, OperatorsOf(kind))) {
    tokens_.Next();
    return op->code;
  }
  const bool expression = kind == FormulaKind::Expression;
  // "=" is in neither table, so without this test it would simply end the condition.
  if (!expression && Matches(token, "="))
    throw SourceError("\"=\" in a condition; compare with \"==\"");
  const FormulaKind other = expression ? FormulaKind::Condition : FormulaKind::Expression;
  if (FindOperator(token, OperatorsOf(other))) {
    throw SourceError(
        "the operator \"" + token.text + "\" belongs in " +
        (expression ? "a condition, not an expression" : "an expression, not a condition"));
  }
  // The token stays unread, for instance a ")" that the calling level expects.
  return 0;
}

// Terms stay in source order with no precedence applied; only parentheses nest. "1 + (2 * 3)"
// gives two terms: 1 with op 1, then a nested formula with op 0, which holds 2 with op 3 and 3
// with op 0.
Formula OperandParser::ParseFormulaList(FormulaKind kind, int depth) {
  Formula formula;
  for (;;) {
    FormulaTerm term;
    if (tokens_.TakePunct("(")) {
      term.nested = std::make_unique<Formula>(ParseFormulaList(kind, depth + 1));
      tokens_.ExpectPunct(")", "\")\"");
    } else {
      term.value = ParseValue();
      if (!term.value.IsInteger())
        throw SourceError("a string cannot be a term of an expression or condition");
    }
    term.op = TakeOperator(kind);
    formula.terms.push_back(std::move(term));
    // Tested before the loop can end, so the last term counts as well. A parenthesised group is
    // one term here and keeps its own count.
    if (formula.terms.size() > kMaxFormulaTerms) {
      throw SourceError("more than " + std::to_string(kMaxFormulaTerms) +
                        " terms inside one pair of parentheses");
    }
    if (formula.terms.back().op == 0) break;
  }
  // Inside parentheses the ")" belongs to the calling level. At depth 0 it is refused, so a caller
  // cannot wrap ParseFormula in parentheses it reads itself.
  if (depth == 0 && tokens_.IsPunct(")")) throw SourceError("\")\" without \"(\"");
  return formula;
}

Formula OperandParser::ParseFormula(FormulaKind kind) { return ParseFormulaList(kind, 0); }

}  // namespace ruvo::tools
