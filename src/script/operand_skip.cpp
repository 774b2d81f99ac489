/*
 * Moves the running frame's position over a command's operands by calling the ordinary operand
 * fetchers and dropping what they return. Each signature letter picks one fetcher, the part
 * between the list marks repeats once per argument, and a fetch that halts the VM ends the walk.
 * Because the operands are really decoded, bad ones are still reported.
 */
#include "script/operand_skip.h"

#include <array>

#include "script/command_table.h"
#include "script/expressions.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// Skips one operand of the signature language.
void SkipOperand(ScriptVm& vm, char item) {
  StrBuffer text{};
  std::int32_t value = 0;
  VarRef ref;
  switch (item) {
    case operand::kInt:
      FetchInt(vm);
      break;
    case operand::kStr:
      FetchStr(vm, text);
      break;
    case operand::kIntOrStr:
      FetchIntOrStr(vm, value, text);
      break;
    case operand::kIntRef:
      FetchIntRef(vm);
      break;
    case operand::kStrRef:
      FetchStrRef(vm);
      break;
    case operand::kVarRef:
      FetchInsStrRef(vm, ref);
      break;
    case operand::kLabel:
      FetchLabelTarget(vm);
      break;
    case operand::kExpression:
      EvalExpression(vm);
      break;
    case operand::kCondition:
      EvalCondition(vm);
      break;
    case operand::kText: {
      // The expansion keeps at most 1023 bytes, but ExpandCodeText reads on to the terminator, so
      // a longer text still leaves `ip` behind it.
      std::array<char, 1024> page{};
      ExpandCodeText(vm, page.data(), page.size());
      break;
    }
    case operand::kBlockKind:
    case operand::kTextMarker:
    case operand::kRaw16:
      FetchRawU16(vm);
      break;
    case operand::kRaw8:
      FetchRawU8(vm);
      break;
    default:
      FetchRawU32(vm);
      break;  // b n p h 4: raw 32-bit fields
  }
}

}  // namespace

bool SkipOperands(ScriptVm& vm, std::string_view signature) {
  if (signature.find(operand::kUnknown) != std::string_view::npos) return false;
  const std::size_t listBegin = signature.find(operand::kListBegin);
  for (const char item : signature.substr(0, listBegin)) {
    if (vm.halted) return true;
    SkipOperand(vm, item);
  }
  if (listBegin == std::string_view::npos) return true;
  const std::string_view group =
      signature.substr(listBegin + 1, signature.find(operand::kListEnd) - listBegin - 1);
  // HasMoreArgs consumes the end mark as it returns false, so `ip` then stands behind the list.
  while (!vm.halted && HasMoreArgs(vm)) {
    for (const char item : group) SkipOperand(vm, item);
  }
  return true;
}

}  // namespace ruvo
