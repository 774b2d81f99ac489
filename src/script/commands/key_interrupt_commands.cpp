// The key-interrupt commands: bind a key or mouse button to decide, skip, the message-window toggle
// or a call or jump in the binding process; push and pop the whole key table; switch the
// interpreter's input off; and the one-slot request of a process to another to call or jump. The
// input thread acts on the bindings (shell/input_thread.cpp), the common tail of the instruction
// cycle carries out the calls, jumps and requests (script/instruction_cycle.cpp).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "base/counted_lock.h"
#include "platform/codepage.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/key_interrupts.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kPopEmptyText =
    "割り込みキー設定スタックにデータが無いのに「KeyInputPop」が実行されました";
constexpr const char* kPushFullText =
    "割り込みキー設定スタックが一杯（%d段）のため「KeyInputPush」は実行できません";
constexpr const char* kNoProcessText = "%s(%d)：存在しないプロセス番号です";

// Actions SetKeyInput may give; calls and jumps need a target.
constexpr std::uint8_t kLastPlainAction = KEY_ACTION_MSGWND;

bool IsKeyNumber(std::int32_t key) { return key >= 0 && key < platform::kVirtualKeyCount; }

void SetKeyInput(ScriptVm& vm) {
  const std::int32_t key = FetchInt(vm);
  const auto action = static_cast<std::uint8_t>(FetchInt(vm));
  if (IsKeyNumber(key) && action <= kLastPlainAction)
    SetKeyAction(vm.engine.input.interruptKeyTable, key, action);
}

// Copies a label operand into a table's field; the operand buffer is no longer than the field.
template <std::size_t N>
void CopyLabel(char (&field)[N], std::string_view label) {
  static_assert(N >= kStrBufferSize);
  const std::size_t length = platform::PrefixAtCharBoundary(label, N - 1);
  label.copy(field, length);
  field[length] = '\0';
}

// SetKeyInputCall and the rest: the running process owns the binding. The action is written last,
// so that the input thread never fires a key whose target is half written.
template <std::uint8_t action, bool withLabel>
void BindKey(ScriptVm& vm) {
  const std::int32_t key = FetchInt(vm);
  const auto seenNo = static_cast<std::uint16_t>(FetchInt(vm));
  StrBuffer label{};
  if constexpr (withLabel) FetchStr(vm, label);
  if (!IsKeyNumber(key)) return;
  InterruptKeyTable& table = vm.engine.input.interruptKeyTable;
  table.owner[key] = vm.currentProc;
  table.seen[key] = seenNo;
  CopyLabel(table.label[key], BufferText(label));
  SetKeyAction(table, key, action);
}

void InsKeySelect(ScriptVm& vm) { vm.inputEnabled = FetchInt(vm) != 0 ? 1 : 0; }

void ReleaseKeyInputAll(ScriptVm& vm) {
  const CountedLockHold hold(vm.engine.inputLock);
  SetPlainKeyBindings(vm.engine.input.interruptKeyTable);
}

void KeyInputPush(ScriptVm& vm) {
  bool pushed = false;
  {
    const CountedLockHold hold(vm.engine.inputLock);
    pushed = PushKeyTable(vm.engine.input.interruptKeyTable, vm.engine.input.keyInputStack);
  }
  if (pushed) return;
  char text[200];
  std::snprintf(text, sizeof text, kPushFullText, static_cast<int>(kKeyInputStackMax));
  ReportScriptErrorUtf8(vm, text);
}

void KeyInputPop(ScriptVm& vm) {
  bool popped = false;
  {
    const CountedLockHold hold(vm.engine.inputLock);
    popped = PopKeyTable(vm.engine.input.interruptKeyTable, vm.engine.input.keyInputStack);
  }
  if (!popped) ReportScriptErrorUtf8(vm, kPopEmptyText);
}

void ReleaseKeyInputStack(ScriptVm& vm) {
  const CountedLockHold hold(vm.engine.inputLock);
  vm.engine.input.keyInputStack.clear();
  vm.engine.input.keyInputStack.shrink_to_fit();
}

void LoadInsCallLock(ScriptVm& vm) {
  for (std::atomic<std::uint8_t>& lock : vm.engine.input.loadInterruptLock) lock = 1;
}

// The forms of the in-process request.
struct RequestForm {
  std::uint8_t kind;  // KEY_ACTION_CALL or KEY_ACTION_JUMP
  bool withLabel;
  const char* name;  // for the error text
};

constexpr RequestForm kCallLabel{KEY_ACTION_CALL, true, "InProcCallLabel"};
constexpr RequestForm kCall{KEY_ACTION_CALL, false, "InProcCall"};
constexpr RequestForm kJumpLabel{KEY_ACTION_JUMP, true, "InProcJumpLabel"};
constexpr RequestForm kJump{KEY_ACTION_JUMP, false, "InProcJump"};

// A request waits while the one before it is pending. A target outside the process table could
// never take it and would block every later request for good: it is refused.
template <const RequestForm& form>
void RequestInProc(ScriptVm& vm) {
  const std::int32_t process = FetchInt(vm);
  const auto seenNo = static_cast<std::uint16_t>(FetchInt(vm));
  StrBuffer label{};
  if constexpr (form.withLabel) FetchStr(vm, label);
  CallRequest& request = vm.callRequest;
  if (request.pending != 0) {
    WaitForNextPass(vm);
    return;
  }
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
  if (process < 0 || process >= static_cast<std::int32_t>(kProcessCount)) {
    char text[160];
    std::snprintf(text, sizeof text, kNoProcessText, form.name, process);
    ReportScriptErrorUtf8(vm, text);
    return;
  }
  request.kind = form.kind;
  request.target = static_cast<std::int16_t>(process);
  request.seenNo = seenNo;
  request.label = {};
  const std::string_view text = BufferText(label);
  text.copy(request.label.data(), std::min(text.size(), request.label.size() - 1));
  request.pending = 1;
}

}  // namespace

void RegisterKeyInterruptCommands(CommandRegistry& r) {
  r.Family(CommandFamily::KeyInterrupt, {{"SetKeyInput", SetKeyInput},
                                         {"SetKeyInputCallLabel", BindKey<KEY_ACTION_CALL, true>},
                                         {"SetKeyInputCall", BindKey<KEY_ACTION_CALL, false>},
                                         {"SetKeyInputJumpLabel", BindKey<KEY_ACTION_JUMP, true>},
                                         {"SetKeyInputJump", BindKey<KEY_ACTION_JUMP, false>},
                                         {"InsKeySelect", InsKeySelect},
                                         {"KeyInputPush", KeyInputPush},
                                         {"KeyInputPop", KeyInputPop},
                                         {"ReleaseKeyInputStack", ReleaseKeyInputStack},
                                         {"ReleaseKeyInputAll", ReleaseKeyInputAll},
                                         {"InProcCallLabel", RequestInProc<kCallLabel>},
                                         {"InProcCall", RequestInProc<kCall>},
                                         {"InProcJumpLabel", RequestInProc<kJumpLabel>},
                                         {"InProcJump", RequestInProc<kJump>},
                                         {"LoadInsCallLock", LoadInsCallLock}});
}

}  // namespace ruvo
