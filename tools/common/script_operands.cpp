/*
 * Turns parsed operands and formulas into tagged bytes appended to the caller's vector. A value is
 * a tag and its payload, and the payload of an indexed cell is another encoded value. Formulas
 * recurse in the same way for parentheses, and neither form carries a length.
 */
#include "common/script_operands.h"

#include "common/little_endian_writer.h"
#include "common/scenario_file_writer.h"

namespace ruvo::tools {
namespace {

constexpr std::uint8_t kTagImmediate = 0;
constexpr std::uint8_t kTagIntVar = 1;  // + 0, 1, 2 for DI, DG, DT
constexpr std::uint8_t kTagString = 8;
constexpr std::uint8_t kTagStrVar = 9;      // + 0, 1, 2 for SI, SG, ST
constexpr std::uint8_t kIndexedOffset = 4;  // the indexed form of a variable tag
constexpr std::uint8_t kTermValue = 0;
constexpr std::uint8_t kTermNested = 1;

// DT (2) gives 1 + 2 = 3, or 7 when indexed; ST (5) gives 9 + 2 = 11, or 15. The enum order of
// VariableArray is therefore part of the file format.
std::uint8_t VariableTag(const ValueOperand& operand) {
  const auto array = static_cast<std::uint8_t>(operand.array);
  const std::uint8_t direct = array < 3 ? kTagIntVar + array : kTagStrVar + (array - 3);
  return operand.index ? direct + kIndexedOffset : direct;
}

}  // namespace

bool ValueOperand::IsInteger() const {
  return kind == Kind::Immediate || (kind == Kind::Variable && array <= VariableArray::DT);
}

void EncodeValueOperand(const ValueOperand& operand, std::vector<std::uint8_t>& out) {
  LittleEndianWriter writer(out);
  switch (operand.kind) {
    case ValueOperand::Kind::Immediate:
      writer.U8(kTagImmediate);
      writer.U32(static_cast<std::uint32_t>(operand.immediate));
      return;
    case ValueOperand::Kind::String:
      writer.U8(kTagString);
      AppendScrambled(out, operand.text);
      return;
    case ValueOperand::Kind::Variable:
      writer.U8(VariableTag(operand));
      if (operand.index) {
        EncodeValueOperand(*operand.index, out);
      } else {
        writer.U32(operand.directIndex);
      }
      return;
  }
}

void EncodeFormula(const Formula& formula, std::vector<std::uint8_t>& out) {
  for (const FormulaTerm& term : formula.terms) {
    if (term.nested) {
      out.push_back(kTermNested);
      EncodeFormula(*term.nested, out);
    } else {
      out.push_back(kTermValue);
      EncodeValueOperand(term.value, out);
    }
    // No term count is written, so the 0 in the last term's op is what ends the formula. A
    // parenthesis ends with its own 0, and the operator that follows the parenthesis comes after
    // that.
    out.push_back(term.op);
  }
}

}  // namespace ruvo::tools
