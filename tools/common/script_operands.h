// Operands of assembler statements as parsed, and their bytecode: tagged value operands
// (immediates, variable cells direct or indexed, inline strings), expressions and conditions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo::tools {

enum class VariableArray : std::uint8_t { DI, DG, DT, SI, SG, ST };

struct ValueOperand {
  enum class Kind : std::uint8_t { Immediate, Variable, String };
  Kind kind = Kind::Immediate;
  std::int32_t immediate = 0;
  VariableArray array = VariableArray::DI;
  std::uint32_t directIndex = 0;
  std::unique_ptr<ValueOperand> index;  // the indexed forms: the operand that gives the index
  std::string text;                     // String: game code page

  bool IsVariable() const { return kind == Kind::Variable; }
  bool IsInteger() const;  // an immediate or a DI/DG/DT cell
};

enum class FormulaKind : std::uint8_t { Expression, Condition };

struct Formula;

struct FormulaTerm {
  std::unique_ptr<Formula> nested;  // a parenthesis; `value` is unused then
  ValueOperand value;
  std::uint8_t op = 0;  // operator byte after the term; 0 ends the (sub)formula
};

// Terms in source order; the runtime applies its own precedence.
struct Formula {
  std::vector<FormulaTerm> terms;
};

constexpr std::size_t kMaxFormulaTerms = 255;

void EncodeValueOperand(const ValueOperand& operand, std::vector<std::uint8_t>& out);
void EncodeFormula(const Formula& formula, std::vector<std::uint8_t>& out);

}  // namespace ruvo::tools
