/*
 * Reads a command's operands from the running Seen and turns them into numbers, texts or variable
 * cells. DecodeOperand moves the frame's `ip` over an operand before its type is judged, so a
 * fetcher that rejects the type can still give a neutral result and leave the next operand
 * readable. An unknown tag, too deep a nesting or a bad label halts the VM instead. Operands have
 * to be fetched in the order they are stored, and only the outermost fetch adds to the debug
 * trace.
 */
#include "script/operands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/project_keys.h"
#include "platform/codepage.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/scenario_format.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

[[gnu::noinline]] void AppendTraceNumber(ScriptVm& vm, std::int32_t value) {
  AppendTraceArg(vm.engine.debug, std::to_string(value));
}

// An index operand is fetched in an inner scope and adds nothing here: a cell whose index comes
// from another cell gives one trace entry, not two.
inline void TraceNumber(ScriptVm& vm, const FetchScope& scope, std::int32_t value) {
  if (scope.Outermost() && vm.engine.debug.debugMode) AppendTraceNumber(vm, value);
}

void TraceText(ScriptVm& vm, const FetchScope& scope, std::string_view text) {
  if (scope.Outermost() && vm.engine.debug.debugMode)
    AppendTraceArg(vm.engine.debug, "\"" + std::string(text) + "\"");
}

[[gnu::noinline]] void AppendTraceCell(ScriptVm& vm, const VarRef& ref) {
  AppendTraceArg(vm.engine.debug, std::string(VarArrayName(ref.array)) + "[" +
                                      std::to_string(static_cast<std::int32_t>(ref.index)) + "]");
}

inline void TraceCell(ScriptVm& vm, const FetchScope& scope, const VarRef& ref) {
  if (scope.Outermost() && vm.engine.debug.debugMode) AppendTraceCell(vm, ref);
}

enum class OperandClass { Immediate, IntVar, Literal, StrVar, Invalid };

// `cls` decides which fields count: `value` for Immediate, `ref` and `direct` for the variables,
// `literalAt` for Literal. `tag` is kept so that a rejected operand can be named in the report.
struct DecodedOperand {
  OperandClass cls = OperandClass::Invalid;
  std::uint8_t tag = 0;
  std::int32_t value = 0;       // immediate
  VarRef ref;                   // variables
  bool direct = false;          // the index was written in place (u32), not as an operand
  std::uint32_t literalAt = 0;  // where a literal's scrambled bytes begin in the Seen
};

std::int32_t FetchIntAt(ScriptVm& vm, FetchScope& scope);

// The variable kinds come in threes, one tag per array: DI DG DT, or SI SG ST.
bool IsKindOf(std::uint8_t tag, std::uint8_t firstTag) {
  return tag >= firstTag && tag < firstTag + 3;
}
// The tag's distance from the first of its three picks the array, counted from SI for strings: the
// third string tag gives SI + 2, which is ST.
VarArray ArrayOfKind(std::uint8_t tag, std::uint8_t firstTag) {
  const bool strings = firstTag == operand_kind::kStrVar || firstTag == operand_kind::kStrVarAt;
  return static_cast<VarArray>(tag - firstTag + (strings ? static_cast<int>(VarArray::SI) : 0));
}

// Steps over a literal's scrambled bytes and its terminator.
void SkipLiteral(CodeCursor& code) {
  // The terminator is a zero scrambled like the text, so it is stored as the key byte itself.
  while (!code.AtEnd() && (code.U8() ^ keys::kStringKey) != 0) {
  }
}

// Reads one operand whole, whatever type the caller wants. The result is Invalid only when the VM
// is halted, before or during the read.
DecodedOperand DecodeOperand(ScriptVm& vm, FetchScope& scope) {
  DecodedOperand op;
  if (vm.halted) return op;
  if (scope.TooDeep()) {
    HaltOnUnknownOperand(vm, CurrentCode(vm).Peek());
    return op;
  }
  CodeCursor code = CurrentCode(vm);
  op.tag = code.U8();
  const std::uint8_t tag = op.tag;
  if (tag == operand_kind::kImmediate) {
    op.cls = OperandClass::Immediate;
    op.value = static_cast<std::int32_t>(code.U32());
  } else if (tag == operand_kind::kString) {
    op.cls = OperandClass::Literal;
    // The cursor moves the frame's `ip` itself, so behind the tag it already names the first
    // scrambled byte.
    op.literalAt = CurrentFrame(vm).ip;
    SkipLiteral(code);
  } else if (IsKindOf(tag, operand_kind::kIntVar) || IsKindOf(tag, operand_kind::kStrVar)) {
    const bool isInt = IsKindOf(tag, operand_kind::kIntVar);
    op.cls = isInt ? OperandClass::IntVar : OperandClass::StrVar;
    op.ref = {ArrayOfKind(tag, isInt ? operand_kind::kIntVar : operand_kind::kStrVar), code.U32()};
    op.direct = true;
  } else if (IsKindOf(tag, operand_kind::kIntVarAt) || IsKindOf(tag, operand_kind::kStrVarAt)) {
    const bool isInt = IsKindOf(tag, operand_kind::kIntVarAt);
    op.cls = isInt ? OperandClass::IntVar : OperandClass::StrVar;
    op.ref.array = ArrayOfKind(tag, isInt ? operand_kind::kIntVarAt : operand_kind::kStrVarAt);
    FetchScope inner(vm);
    // The index is an integer operand of its own and may nest again: if it names a cell holding
    // 12, this operand means cell 12. A failed inner fetch returns 0, which must not pass for a
    // real index, hence the check for a halt below.
    op.ref.index = static_cast<std::uint32_t>(FetchIntAt(vm, inner));
    if (vm.halted) op.cls = OperandClass::Invalid;
  } else {
    CurrentFrame(vm).ip -= 1;  // the tag stays unread
    HaltOnUnknownOperand(vm, tag);
  }
  return op;
}

// A readable operand of the wrong type: reported, already skipped.
bool AcceptOrReport(ScriptVm& vm, const DecodedOperand& op, bool accepted) {
  if (accepted) return true;
  // For Invalid the halt has already been reported, so a second message is left out.
  if (op.cls != OperandClass::Invalid) ReportBadOperand(vm, op.tag);
  return false;
}

std::int32_t FetchIntAt(ScriptVm& vm, FetchScope& scope) {
  const DecodedOperand op = DecodeOperand(vm, scope);
  std::int32_t value = 0;
  if (op.cls == OperandClass::Immediate) {
    value = op.value;
  } else if (AcceptOrReport(vm, op, op.cls == OperandClass::IntVar)) {
    value = CheckedIntCell(vm, op.ref);
  }
  TraceNumber(vm, scope, value);
  return value;
}

void ReportIndexOutOfRange(ScriptVm& vm, const VarRef& ref) {
  char text[160];
  std::snprintf(text, sizeof text, "変数の範囲外を指定しました　『%.60s %s[%d]』",
                std::string(vm.commandName).c_str(), std::string(VarArrayName(ref.array)).c_str(),
                static_cast<std::int32_t>(ref.index));
  ReportScriptErrorUtf8(vm, text);
}

// The low 16 bits address the cell for the direct kinds of the reference fetchers.
VarRef ReferenceIndex(const DecodedOperand& op) {
  VarRef ref = op.ref;
  // A stored index of 0x10005 addresses cell 5 here. A computed index keeps all its bits, so a
  // negative one stays out of range and is caught by the cell check.
  if (op.direct) ref.index &= 0xFFFF;
  return ref;
}

void CopyToBuffer(StrBuffer& buffer, std::string_view text) {
  platform::CopyToField(buffer.data(), buffer.size(), text);
}

// The literal an operand named, decoded into `buffer`: what fits a string buffer, cut at a
// character boundary.
void CopyLiteral(ScriptVm& vm, const DecodedOperand& op, StrBuffer& buffer) {
  // A copy of the position is advanced, because the frame's `ip` already stands behind the
  // literal. A text too long for the buffer therefore loses its end without disturbing the next
  // operand.
  std::uint32_t at = op.literalAt;
  CodeCursor code(SeenData(CurrentFrame(vm).seen), at);
  StrBuffer text;
  std::size_t length = 0;
  while (!code.AtEnd() && length < text.size()) {
    const std::uint8_t b = code.U8() ^ keys::kStringKey;
    if (b == 0) break;
    text[length++] = static_cast<char>(b);
  }
  const std::string_view decoded(text.data(), length);
  CopyToBuffer(buffer,
               decoded.substr(0, platform::PrefixAtCharBoundary(decoded, kStrBufferSize - 1)));
}

// The text a slot refers to, read from its variable at the moment of expansion. A kind beyond ST
// is reported and expands to nothing.
std::string_view SlotText(ScriptVm& vm, std::size_t slotNo) {
  const InsStrSlot& slot = vm.insStrSlots[slotNo];
  if (slot.kind > static_cast<std::uint8_t>(InsStrKind::ST)) {
    ReportBadOperand(vm, slot.kind);
    return {};
  }
  const VarRef ref{static_cast<VarArray>(static_cast<std::uint8_t>(VarArray::SI) + slot.kind),
                   static_cast<std::uint32_t>(slot.index)};
  return CellText(CheckedStrCell(vm, ref));
}

// Unscrambles a text and replaces slot numbers with the slots' texts. Returns the length without
// the closing zero, for which one byte of `capacity` is held back. A capacity of 0 returns before
// anything is read, so the position does not move.
std::size_t ExpandText(ScriptVm& vm, CodeCursor code, char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  const std::size_t limit = capacity - 1;
  std::size_t q = 0;
  bool trailNext = false;  // the next byte is the second byte of a double-byte character
  bool ended = false;      // the terminator was consumed
  while (q < limit && !code.AtEnd()) {
    const auto b = static_cast<std::uint8_t>(code.Peek() ^ keys::kStringKey);
    if (b == 0) {
      code.U8();
      ended = true;
      break;
    }
    // Small byte values are slot numbers counted from 1, but only where a character begins; as the
    // second half of a double-byte character they are ordinary text.
    if (b >= 1 && b <= kInsStrSlotCount && !trailNext) {
      const std::string_view text = SlotText(vm, b - 1);
      // An inserted text goes in whole or ends the expansion, and it has to stay below the limit:
      // with a capacity of 10 and 4 bytes written, 4 more fit but 5 do not, since 4 + 5 reaches
      // the limit of 9.
      if (q + text.size() >= limit) break;
      std::memcpy(buffer + q, text.data(), text.size());
      q += text.size();
      trailNext = false;
      // The inserted bytes are walked too, so that the byte after the slot number is judged by how
      // the inserted text ended.
      for (const char c : text)
        trailNext = !trailNext && platform::IsLeadByte(static_cast<std::uint8_t>(c));
    } else {
      buffer[q++] = static_cast<char>(b);
      trailNext = !trailNext && platform::IsLeadByte(b);
    }
    code.U8();
  }
  buffer[q] = '\0';
  // What did not fit is skipped, so that the position ends on the next instruction.
  while (!ended && !code.AtEnd()) ended = (code.U8() ^ keys::kStringKey) == 0;
  return q;
}

}  // namespace

void ReportBadOperand(ScriptVm& vm, std::uint8_t tag) {
  char text[160];
  std::snprintf(text, sizeof text, "オペランドの種類が不正です　『%.60s 0x%02X』",
                std::string(vm.commandName).c_str(), tag);
  ReportScriptErrorUtf8(vm, text);
}

// The length of an operand with an unknown tag cannot be told, so nothing behind it can be located
// and the script has to stop.
void HaltOnUnknownOperand(ScriptVm& vm, std::uint8_t tag) {
  ReportBadOperand(vm, tag);
  vm.halted = true;
}

std::string_view BufferText(const StrBuffer& buffer) {
  return std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::int32_t FetchIntOperand(ScriptVm& vm) {
  FetchScope scope(vm);
  return FetchIntAt(vm, scope);
}

// On failure `ref` stays as it was. On success its index is not yet checked against the array's
// size; that is left to the caller.
bool FetchIntVar(ScriptVm& vm, VarRef& ref) {
  FetchScope scope(vm);
  const DecodedOperand op = DecodeOperand(vm, scope);
  if (!AcceptOrReport(vm, op, op.cls == OperandClass::IntVar)) return false;
  ref = ReferenceIndex(op);
  TraceCell(vm, scope, ref);
  return true;
}

// A rejected operand gives the scratch cell, so a command that writes its result through the
// reference changes no script variable.
std::int32_t& FetchIntRefOperand(ScriptVm& vm) {
  VarRef ref;
  if (!FetchIntVar(vm, ref)) return ScratchIntCell(vm);
  return CheckedIntCell(vm, ref);
}

StrCell& FetchStrRef(ScriptVm& vm) {
  FetchScope scope(vm);
  const DecodedOperand op = DecodeOperand(vm, scope);
  if (!AcceptOrReport(vm, op, op.cls == OperandClass::StrVar)) return ScratchStrCell(vm);
  const VarRef ref = ReferenceIndex(op);
  TraceCell(vm, scope, ref);
  return CheckedStrCell(vm, ref);
}

void FetchStr(ScriptVm& vm, StrBuffer& buffer) {
  FetchScope scope(vm);
  const DecodedOperand op = DecodeOperand(vm, scope);
  buffer[0] = '\0';
  if (op.cls == OperandClass::Literal) {
    CopyLiteral(vm, op, buffer);
  } else if (AcceptOrReport(vm, op, op.cls == OperandClass::StrVar)) {
    CopyToBuffer(buffer, CellText(CheckedStrCell(vm, op.ref)));
  }
  TraceText(vm, scope, BufferText(buffer));
}

// A rejected operand comes back as the integer 0 with an empty buffer, so the returned type alone
// does not show a failure.
FetchedType FetchIntOrStr(ScriptVm& vm, std::int32_t& value, StrBuffer& buffer) {
  FetchScope scope(vm);
  const DecodedOperand op = DecodeOperand(vm, scope);
  value = 0;
  buffer[0] = '\0';
  switch (op.cls) {
    case OperandClass::Immediate:
      value = op.value;
      break;
    case OperandClass::IntVar:
      value = CheckedIntCell(vm, op.ref);
      break;
    case OperandClass::Literal:
      CopyLiteral(vm, op, buffer);
      TraceText(vm, scope, BufferText(buffer));
      return FetchedType::Str;
    case OperandClass::StrVar:
      CopyToBuffer(buffer, CellText(CheckedStrCell(vm, op.ref)));
      TraceText(vm, scope, BufferText(buffer));
      return FetchedType::Str;
    case OperandClass::Invalid:
      break;
  }
  TraceNumber(vm, scope, value);
  return FetchedType::Int;
}

// An immediate or a literal is consumed and answered with None, without a report and with `ref`
// untouched. The index is passed on unmasked and unchecked.
InsStrRefClass FetchInsStrRef(ScriptVm& vm, VarRef& ref) {
  FetchScope scope(vm);
  const DecodedOperand op = DecodeOperand(vm, scope);
  if (op.cls != OperandClass::IntVar && op.cls != OperandClass::StrVar) {
    if (scope.Outermost() && vm.engine.debug.debugMode) AppendTraceArg(vm.engine.debug, "Err");
    return InsStrRefClass::None;
  }
  ref = op.ref;
  TraceCell(vm, scope, ref);
  return op.cls == OperandClass::IntVar ? InsStrRefClass::IntVar : InsStrRefClass::StrVar;
}

std::uint32_t FetchLabelTarget(ScriptVm& vm) {
  CodeCursor code = CurrentCode(vm);
  const std::uint32_t offset = code.U32();
  // The target field lies at that offset of the label table, which starts at file offset 20.
  const std::span<const std::uint8_t> data = code.Data();
  // Offset 8 reads the four bytes from 28 on. The sum is taken in 64 bits, since 0xFFFFFFFC + 20
  // would wrap to 16 in 32 bits and pass the test below.
  const std::uint64_t at = std::uint64_t{kScenarioHeaderSize} + offset;
  if (at + 4 > data.size()) {
    char text[120];
    std::snprintf(text, sizeof text, "ラベルの指定が不正です　『%.60s %u』",
                  std::string(vm.commandName).c_str(), offset);
    ReportScriptErrorUtf8(vm, text);
    vm.halted = true;
    return 0;
  }
  std::uint32_t target = 0;
  for (int i = 0; i < 4; ++i) target |= std::uint32_t{data[at + i]} << (8 * i);
  return target;
}

// Asked before each argument. The call that returns false also consumes the end mark, so asking
// once more would read into the next instruction.
bool HasMoreArgs(ScriptVm& vm) {
  CodeCursor code = CurrentCode(vm);
  if (code.Peek() != kArgListEnd && !code.AtEnd()) return true;
  code.U8();
  return false;
}

std::size_t ExpandCodeText(ScriptVm& vm, char* buffer, std::size_t capacity) {
  FetchScope scope(vm);
  const std::size_t length = ExpandText(vm, CurrentCode(vm), buffer, capacity);
  TraceText(vm, scope, std::string_view(buffer, length));
  return length;
}

// Works on a position of the caller's in any Seen data and leaves the running frame's `ip` alone;
// `cursor` ends behind the terminator.
std::size_t ExpandCursorText(ScriptVm& vm, std::span<const std::uint8_t> seenData,
                             std::uint32_t& cursor, char* buffer, std::size_t capacity) {
  FetchScope scope(vm);
  const std::size_t length = ExpandText(vm, CodeCursor(seenData, cursor), buffer, capacity);
  TraceText(vm, scope, std::string_view(buffer, length));
  return length;
}

// One cell serves all failed fetches and is cleared on each call, so two references obtained this
// way are the same cell.
std::int32_t& ScratchIntCell(ScriptVm& vm) {
  vm.scratchInt = 0;
  return vm.scratchInt;
}

StrCell& ScratchStrCell(ScriptVm& vm) {
  vm.scratchStr.fill('\0');
  return vm.scratchStr;
}

bool CheckVarIndex(ScriptVm& vm, const VarRef& ref) {
  if (ref.index < vm.variables.CellCount(ref.array)) return true;
  ReportIndexOutOfRange(vm, ref);
  return false;
}

// Always reports, so it is meant for an index already found out of range. The command then goes on
// with cell 0 of the array, or with the scratch cell if the array has none.
std::int32_t& ReportedIntCell(ScriptVm& vm, const VarRef& ref) {
  const std::span<std::int32_t> cells = vm.variables.IntCells(ref.array);
  ReportIndexOutOfRange(vm, ref);
  return cells.empty() ? ScratchIntCell(vm) : cells[0];
}

StrCell& CheckedStrCell(ScriptVm& vm, const VarRef& ref) {
  const std::span<StrCell> cells = vm.variables.StrCells(ref.array);
  // The index is unsigned, so a computed -1 arrives as 0xFFFFFFFF and fails this one comparison.
  if (ref.index < cells.size()) return cells[ref.index];
  ReportIndexOutOfRange(vm, ref);
  return cells.empty() ? ScratchStrCell(vm) : cells[0];
}

}  // namespace ruvo
