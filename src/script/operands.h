// The operands of an instruction, read from the current process's Seen at its `ip`: value operands
// behind a one-byte kind tag, label operands, argument lists and message texts with insert-string
// placeholders. Every fetcher works on the frame of `currentProc` and advances its `ip` past what
// it consumed; in debug mode an outermost fetch appends its operand text to the trace.
//
// Bad operands never read outside the data: a variable index outside its array is a script error
// and cell 0 is used (a scratch cell when the array is empty); a kind of the other type is a script
// error, skipped whole, giving 0, an empty string or a scratch cell; an unknown tag is a fatal
// script error
// (`halted`), since the instruction's length is then unknown. Reads past the end of the data give
// 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "script/command_table.h"
#include "script/script_vm.h"
#include "script/var_ref.h"
#include "script/variables.h"

namespace ruvo {

namespace operand_kind {
constexpr std::uint8_t kImmediate = 0;  // i32
constexpr std::uint8_t kIntVar = 1;     // 1..3: u32 index into DI, DG, DT
constexpr std::uint8_t kIntVarAt = 5;   // 5..7: a value operand giving the index into DI, DG, DT
constexpr std::uint8_t kString = 8;     // scrambled bytes up to the byte that decodes to 0
constexpr std::uint8_t kStrVar = 9;     // 9..11: u32 index into SI, SG, ST
constexpr std::uint8_t kStrVarAt = 13;  // 13..15: a value operand giving the index into SI, SG, ST
}  // namespace operand_kind

// The caller's buffer of FetchStr and FetchIntOrStr: at most 259 bytes and a terminator.
constexpr std::size_t kStrBufferSize = 260;
using StrBuffer = std::array<char, kStrBufferSize>;
std::string_view BufferText(const StrBuffer& buffer);

// Raises `fetchDepth` for the time of one fetch; only an outermost fetch traces its operand.
// A read position in Seen data. Reads past the end give 0 and still advance, so that the
// instruction cycle's end-of-data check stops a truncated instruction.
class CodeCursor {
 public:
  CodeCursor(std::span<const std::uint8_t> data, std::uint32_t& pos) : data_(data), pos_(pos) {}
  std::uint8_t U8() {
    if (pos_ < data_.size()) return data_[pos_++];
    if (pos_ != UINT32_MAX) ++pos_;
    return 0;
  }
  std::uint8_t Peek() const { return pos_ < data_.size() ? data_[pos_] : 0; }
  std::uint32_t U32() {
    if (data_.size() >= 4 && pos_ <= data_.size() - 4) {
      const std::uint8_t* b = data_.data() + pos_;
      pos_ += 4;
      return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
             std::uint32_t{b[3]} << 24;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{U8()} << (8 * i);
    return v;
  }
  bool AtEnd() const { return pos_ >= data_.size(); }
  std::span<const std::uint8_t> Data() const { return data_; }

 private:
  std::span<const std::uint8_t> data_;
  std::uint32_t& pos_;
};

// The code of the current process at its `ip`.
inline CodeCursor CurrentCode(ScriptVm& vm) {
  ScriptFrame& frame = CurrentFrame(vm);
  return CodeCursor(SeenData(frame.seen), frame.ip);
}

constexpr std::int32_t kMaxFetchDepth = 64;
class FetchScope {
 public:
  explicit FetchScope(ScriptVm& vm) : vm_(vm), outermost_(vm.fetchDepth == 0) { ++vm_.fetchDepth; }
  ~FetchScope() { --vm_.fetchDepth; }
  FetchScope(const FetchScope&) = delete;
  FetchScope& operator=(const FetchScope&) = delete;
  bool Outermost() const { return outermost_; }
  // Index operands and parenthesised expressions nest through the fetchers; nesting deeper than
  // kMaxFetchDepth is no compiled script and would only exhaust the stack.
  bool TooDeep() const { return vm_.fetchDepth > kMaxFetchDepth; }

 private:
  ScriptVm& vm_;
  bool outermost_;
};

// A readable operand of a kind the command cannot take: a script error.
void ReportBadOperand(ScriptVm& vm, std::uint8_t tag);
// An operand that cannot be read stops the program (a fatal script error): its length, and so where
// the next operand starts, is unknown.
void HaltOnUnknownOperand(ScriptVm& vm, std::uint8_t tag);

// The out-of-line rest of FetchInt and FetchIntRef: indexed kinds, errors, and every operand that
// debug mode traces.
std::int32_t FetchIntOperand(ScriptVm& vm);
std::int32_t& FetchIntRefOperand(ScriptVm& vm);
// FetchInt and FetchIntRef (direct kinds address cells by the low 16 bits of their index) are
// defined inline at the end.

StrCell& FetchStrRef(ScriptVm& vm);
// The reference itself, for commands that check their range (HenSetRange); false after an error.
bool FetchIntVar(ScriptVm& vm, VarRef& ref);
void FetchStr(ScriptVm& vm, StrBuffer& buffer);
enum class FetchedType { Int = 0, Str = 1 };
FetchedType FetchIntOrStr(ScriptVm& vm, std::int32_t& value, StrBuffer& buffer);
// The label target (relative to `codeOffset`) stored at the operand's offset into the LabelTable.
std::uint32_t FetchLabelTarget(ScriptVm& vm);
enum class InsStrRefClass { None = 0, IntVar = 1, StrVar = 2 };
InsStrRefClass FetchInsStrRef(ScriptVm& vm, VarRef& ref);
// False when the next byte ends the argument list (and consumes it).
bool HasMoreArgs(ScriptVm& vm);
// A raw field without a tag.
inline std::uint8_t FetchRawU8(ScriptVm& vm) { return CurrentCode(vm).U8(); }
inline std::uint16_t FetchRawU16(ScriptVm& vm) {
  CodeCursor code = CurrentCode(vm);
  const std::uint8_t low = code.U8();
  return static_cast<std::uint16_t>(low | code.U8() << 8);
}
inline std::uint32_t FetchRawU32(ScriptVm& vm) { return CurrentCode(vm).U32(); }

// Expands the message text at `ip` into `buffer` (placeholders 1..26 replaced by their slots'
// strings), at most capacity - 1 bytes and a terminator; returns the length. The text is consumed
// up to and including its terminator, also when it did not fit.
std::size_t ExpandCodeText(ScriptVm& vm, char* buffer, std::size_t capacity);
// The same on Seen data at a caller's cursor, which it advances instead of `ip`.
std::size_t ExpandCursorText(ScriptVm& vm, std::span<const std::uint8_t> seenData,
                             std::uint32_t& cursor, char* buffer, std::size_t capacity);

// A scratch cell, cleared, for writes that must go nowhere.
std::int32_t& ScratchIntCell(ScriptVm& vm);
StrCell& ScratchStrCell(ScriptVm& vm);
// CheckedIntCell for an index outside the array: the script error, and cell 0 (a scratch cell for
// an empty array).
std::int32_t& ReportedIntCell(ScriptVm& vm, const VarRef& ref);
// The cell of a reference; a script error naming the running command, the array and the index, and
// cell 0, when the index lies outside the array.
inline std::int32_t& CheckedIntCell(ScriptVm& vm, const VarRef& ref) {
  const std::span<std::int32_t> cells = vm.variables.IntCells(ref.array);
  if (ref.index < cells.size()) return cells[ref.index];
  return ReportedIntCell(vm, ref);
}
StrCell& CheckedStrCell(ScriptVm& vm, const VarRef& ref);
// False, after a script error as above, when the index lies outside the array.
bool CheckVarIndex(ScriptVm& vm, const VarRef& ref);

// Whether the next operand may be read inline: an outermost operand outside debug mode, or a nested
// one below the nesting limit.
inline bool FetchesInline(const ScriptVm& vm) {
  return vm.fetchDepth < kMaxFetchDepth && !vm.halted &&
         (vm.fetchDepth != 0 || !vm.engine.debug.debugMode);
}
constexpr bool IsDirectIntVar(std::uint8_t tag) {
  return tag >= operand_kind::kIntVar && tag < operand_kind::kIntVar + 3;
}
constexpr VarArray DirectIntArray(std::uint8_t tag) {
  return static_cast<VarArray>(tag - operand_kind::kIntVar);
}

// The kinds nearly every value operand has, an immediate and a direct integer variable, are read
// here; the others by FetchIntOperand (and FetchIntRefOperand).
inline std::int32_t FetchInt(ScriptVm& vm) {
  if (FetchesInline(vm)) {
    CodeCursor code = CurrentCode(vm);
    if (!code.AtEnd()) {
      const std::uint8_t tag = code.Peek();
      if (tag == operand_kind::kImmediate) {
        code.U8();
        return static_cast<std::int32_t>(code.U32());
      }
      if (IsDirectIntVar(tag)) {
        code.U8();
        return CheckedIntCell(vm, {DirectIntArray(tag), code.U32()});
      }
    }
  }
  return FetchIntOperand(vm);
}

inline std::int32_t& FetchIntRef(ScriptVm& vm) {
  if (FetchesInline(vm)) {
    CodeCursor code = CurrentCode(vm);
    if (const std::uint8_t tag = code.Peek(); IsDirectIntVar(tag) && !code.AtEnd()) {
      code.U8();
      return CheckedIntCell(vm, {DirectIntArray(tag), code.U32() & 0xFFFF});
    }
  }
  return FetchIntRefOperand(vm);
}

}  // namespace ruvo
