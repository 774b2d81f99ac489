// The variable and string commands: clearing and filling the arrays, integer arithmetic and
// expressions, random numbers, fixed-point trigonometry, string building and full-width text.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/debug/command_trace.h"
#include "script/debug/debug_state.h"
#include "script/expressions.h"
#include "script/full_width.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_math.h"
#include "script/script_vm.h"
#include "script/typed_format.h"
#include "script/variables.h"

namespace ruvo {
namespace {

// Handlers that take only the script machine and pull their own operands from it, one fetch after
// another. A handler that stores a single result fetches the destination cell first, then the
// sources in script order, and writes the cell only once the result is complete, so a fetch moved
// or left out shifts every operand after it. Calculated results go through StoreTraced, while
// plain assignments, expressions and strings are written without a trace. RegisterVariableCommands
// at the end ties the script names to the handlers, several of which are instances of one
// template.
constexpr std::size_t kCellTextMax = kStrCellSize - 1;

// The mode is tested before the text is built, so a run outside debug mode pays nothing for string
// building.
void TraceStored(ScriptVm& vm, std::int32_t value) {
  if (vm.engine.debug.debugMode) AppendTrace(vm.engine.debug, "  = " + std::to_string(value));
}

// Stores a result into the cell fetched first and traces it.
void StoreTraced(ScriptVm& vm, std::int32_t& cell, std::int32_t value) {
  cell = value;
  TraceStored(vm, value);
}

void ClearIntArray(ScriptVm& vm, VarArray array) {
  const std::span<std::int32_t> cells = vm.variables.IntCells(array);
  std::fill(cells.begin(), cells.end(), 0);
}

// Only the first byte of a cell is set: a terminator there makes the text empty, and the old bytes
// behind it stay in memory.
void ClearStrArray(ScriptVm& vm, VarArray array) {
  for (StrCell& cell : vm.variables.StrCells(array)) cell[0] = '\0';
}

// A registered handler receives nothing but the vm, so each array needs its own small function to
// name it.
void InitDI(ScriptVm& vm) { ClearIntArray(vm, VarArray::DI); }
void InitDG(ScriptVm& vm) { ClearIntArray(vm, VarArray::DG); }
void InitDT(ScriptVm& vm) { ClearIntArray(vm, VarArray::DT); }
void InitSI(ScriptVm& vm) { ClearStrArray(vm, VarArray::SI); }
void InitSG(ScriptVm& vm) { ClearStrArray(vm, VarArray::SG); }
void InitST(ScriptVm& vm) { ClearStrArray(vm, VarArray::ST); }

// Every cell from the lower reference to the higher one, both included, = value. Both must lie in
// the same array and inside it; otherwise nothing is written.
void HenSetRange(ScriptVm& vm) {
  VarRef first, last;
  // All three operands are fetched before any result is tested, so a bad first reference does not
  // keep the later ones from being read.
  const bool firstOk = FetchIntVar(vm, first);
  const bool lastOk = FetchIntVar(vm, last);
  const std::int32_t value = FetchInt(vm);
  if (!firstOk || !lastOk) return;
  // The fill runs over the cells of one array, so two indexes from different arrays describe no
  // range.
  if (first.array != last.array) {
    ReportScriptErrorUtf8(vm, "HenSetRange の範囲が同じ配列にありません　『" +
                                  std::string(VarArrayName(first.array)) + " " +
                                  std::string(VarArrayName(last.array)) + "』");
    return;
  }
  if (!CheckVarIndex(vm, first) || !CheckVarIndex(vm, last)) return;
  const std::span<std::int32_t> cells = vm.variables.IntCells(first.array);
  // The references may come in either order. With indexes 7 and 3, lo is 3 and hi is 7; the end of
  // std::fill is exclusive, so the + 1 makes it stop before 8 and five cells are written.
  const auto [lo, hi] = std::minmax(first.index, last.index);
  std::fill(cells.begin() + lo, cells.begin() + hi + 1, value);
}

void AssignNumber(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  cell = FetchInt(vm);
}

// The operator is fixed at compile time, which gives each operator a handler of its own. The
// operands go into named locals because C++ leaves the evaluation order of call arguments open,
// and two fetches inside one call could swap a and b, which matters for subtraction and division.
template <IntOperator op>
void BinaryOperation(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  const std::int32_t a = FetchInt(vm);
  const std::int32_t b = FetchInt(vm);
  StoreTraced(vm, cell, ApplyIntOperator(op, a, b));
}

// The cell keeps its old value until the whole expression is evaluated, so an expression may read
// the cell it assigns to. The result is narrowed to 32 bits once, at the end.
void AssignExpression(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  cell = TruncateToInt32(EvalExpression(vm));
}

void Rand(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  const std::int32_t a = FetchInt(vm);
  const std::int32_t b = FetchInt(vm);
  StoreTraced(vm, cell, DrawRandomBetween(a, b));
}

// Calc is the only difference between the two coordinates; both take radius, angle and precision
// in this order.
template <std::int32_t (*Calc)(std::int32_t, std::int32_t, std::int32_t)>
void CircleCoordinate(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  const std::int32_t radius = FetchInt(vm);
  const std::int32_t angle = FetchInt(vm);
  const std::int32_t precision = FetchInt(vm);
  StoreTraced(vm, cell, Calc(radius, angle, precision));
}

void Angle(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  const std::int32_t x1 = FetchInt(vm);
  const std::int32_t y1 = FetchInt(vm);
  const std::int32_t x2 = FetchInt(vm);
  const std::int32_t y2 = FetchInt(vm);
  const std::int32_t precision = FetchInt(vm);
  StoreTraced(vm, cell, CalcAngle(x1, y1, x2, y2, precision));
}

template <std::int32_t (*Move)(std::int32_t, std::int32_t)>
void MoveDecimalPoint(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  const std::int32_t value = FetchInt(vm);
  const std::int32_t precision = FetchInt(vm);
  StoreTraced(vm, cell, Move(value, precision));
}

void SetStr(ScriptVm& vm) {
  StrCell& cell = FetchStrRef(vm);
  StrBuffer text;
  FetchStr(vm, text);
  SetCellText(cell, BufferText(text));
}

// The joined text is built in a temporary before the cell is written, so the cell may also be a
// source: a cell holding "ab", joined with "c" into itself, becomes "abc".
void SetStrCat(ScriptVm& vm) {
  StrCell& cell = FetchStrRef(vm);
  StrBuffer a, b;
  FetchStr(vm, a);
  FetchStr(vm, b);
  SetCellText(cell, std::string(BufferText(a)) + std::string(BufferText(b)));
}

void SetStrNum(ScriptVm& vm) {
  StrCell& cell = FetchStrRef(vm);
  SetCellText(cell, std::to_string(FetchInt(vm)));
}

// The limit handed to the conversion is one below the cell size, which leaves room for the
// terminator.
void SetStrNumZ(ScriptVm& vm) {
  StrCell& cell = FetchStrRef(vm);
  SetCellText(cell, ConvertToFullWidth(std::to_string(FetchInt(vm)), kCellTextMax));
}

// Formats the format string with the argument list that follows it; false (after a script error)
// when the format cannot be served by the arguments.
bool FormatArguments(ScriptVm& vm, std::string& out) {
  StrBuffer format;
  FetchStr(vm, format);
  struct Fetched {
    FetchedType type;
    std::int32_t value;
    StrBuffer text;
  };
  std::vector<Fetched> fetched;
  // The halted test ends the loop when a fetch stops the script, even if arguments remain.
  while (HasMoreArgs(vm) && !vm.halted) {
    // This reference holds only until the next emplace_back, which may move the elements. The new
    // element starts zeroed, so a field the fetch does not fill has a defined value.
    Fetched& f = fetched.emplace_back();
    f.type = FetchIntOrStr(vm, f.value, f.text);
  }
  // Built in a second pass, once fetched has stopped growing: growth moves the text buffers, and
  // anything still pointing into them would dangle.
  std::vector<FormatArg> args;
  args.reserve(fetched.size());
  for (const Fetched& f : fetched) {
    args.push_back({f.type == FetchedType::Str, f.value, BufferText(f.text)});
  }
  if (FormatTyped(BufferText(format), args, out) == FormatResult::Ok) return true;
  ReportScriptErrorUtf8(vm, "書式と引数が一致しません　『" + std::string(vm.commandName) + "』");
  return false;
}

// On a mismatch the cell keeps its previous text, because out is used only after success.
void StrPrintf(ScriptVm& vm) {
  StrCell& cell = FetchStrRef(vm);
  std::string text;
  if (FormatArguments(vm, text)) SetCellText(cell, text);
}

// Widening comes after formatting, so the format string itself is still read in its original
// characters.
void StrPrintfZ(ScriptVm& vm) {
  StrCell& cell = FetchStrRef(vm);
  std::string text;
  if (FormatArguments(vm, text)) SetCellText(cell, ConvertToFullWidth(text, kCellTextMax));
}

// 0 when equal, -1 when a sorts first, 1 otherwise; bytes compare as unsigned values.
void StrCmp(ScriptVm& vm) {
  std::int32_t& cell = FetchIntRef(vm);
  StrBuffer a, b;
  FetchStr(vm, a);
  FetchStr(vm, b);
  // Only the sign of compare is dependable, not its size, hence the reduction below. A prefix
  // sorts first: "ab" against "abc" gives -1.
  const int order = BufferText(a).compare(BufferText(b));
  cell = order == 0 ? 0 : order < 0 ? -1 : 1;
}

}  // namespace

// The names are the keys the handlers are registered under, so their spelling, spaces and symbols
// included, must stay as it is.
void RegisterVariableCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Variable, {{"strcmp", StrCmp},
                                     {"InitDI", InitDI},
                                     {"InitDG", InitDG},
                                     {"InitDT", InitDT},
                                     {"InitSI", InitSI},
                                     {"InitSG", InitSG},
                                     {"InitST", InitST},
                                     {"HenSetRange", HenSetRange},
                                     {"[] = Num", AssignNumber},
                                     {"Num + Num", BinaryOperation<IntOperator::Add>},
                                     {"Num - Num", BinaryOperation<IntOperator::Subtract>},
                                     {"Num * Num", BinaryOperation<IntOperator::Multiply>},
                                     {"Num / Num", BinaryOperation<IntOperator::Divide>},
                                     {"Num % Num", BinaryOperation<IntOperator::Remainder>},
                                     {"Num & Num", BinaryOperation<IntOperator::And>},
                                     {"Num | Num", BinaryOperation<IntOperator::Or>},
                                     {"Num ^ Num", BinaryOperation<IntOperator::Xor>},
                                     {"[] = [+-*/%&|^] Num", AssignExpression},
                                     {"RAND", Rand},
                                     {"CircleX", CircleCoordinate<CalcCircleX>},
                                     {"CircleY", CircleCoordinate<CalcCircleY>},
                                     {"Angle", Angle},
                                     {"mdpL", MoveDecimalPoint<MoveDecimalPointLeft>},
                                     {"mdpR", MoveDecimalPoint<MoveDecimalPointRight>},
                                     {"SetStr", SetStr},
                                     {"SetStrCat", SetStrCat},
                                     {"SetStrNum", SetStrNum},
                                     {"SetStrNumZ", SetStrNumZ},
                                     {"StrPrintf", StrPrintf},
                                     {"StrPrintfZ", StrPrintfZ}});
}

}  // namespace ruvo
