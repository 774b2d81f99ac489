// Reads operands from the tokens of a statement: value operands, expressions, conditions, strings
// and numbers. Every fault throws SourceError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/script_lexer.h"
#include "common/script_operands.h"

namespace ruvo::tools {

class OperandParser {
 public:
  OperandParser(TokenStream& tokens, int codePage) : tokens_(tokens), codePage_(codePage) {}

  // A number ("-5", "0x10", "#3"), a string literal or a cell: DI[3], SG[DI[0]], DT[#3].
  ValueOperand ParseValue();
  // Terms joined by the operators of the kind, with parentheses; ends before a "," or the line end.
  Formula ParseFormula(FormulaKind kind);
  // A string literal in the game code page, at most kMaxScenarioStringBytes long.
  std::string ParseString();
  // A number with an optional "-", within [minimum, maximum].
  std::int64_t ParseInteger(std::int64_t minimum, std::int64_t maximum);
  // An identifier (a label name) in the game code page.
  std::string ParseLabelName();

  TokenStream& Tokens() { return tokens_; }
  int CodePage() const { return codePage_; }

 private:
  Formula ParseFormulaList(FormulaKind kind, int depth);
  std::uint8_t TakeOperator(FormulaKind kind);
  std::int32_t ParseImmediate();

  TokenStream& tokens_;
  int codePage_;
};

// Converts source text to the game code page; throws SourceError when the code page lacks a
// character.
std::string ToScenarioText(int codePage, std::string_view utf8);

// "DI", "DG", ... for messages.
const char* VariableArrayName(VariableArray array);

}  // namespace ruvo::tools
