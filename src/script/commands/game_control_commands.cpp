// The game-control commands: end the game (asking first, or not), enter and leave a system call,
// reset the game for a new start (script/system_reset.cpp), switch skipping and its locks, set the
// object ranges and the background colour, read the running Seen and the way the game ends, and
// read, change and apply the change-select table that picks variant pictures.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/counted_lock.h"
#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "script/cg_folder_picture.h"
#include "script/change_select.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/instruction_cycle.h"
#include "script/message_window.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/system_reset.h"

namespace ruvo {
namespace {

constexpr const char* kResetInSubProcessText =
    "システムリセットをサブプロセスから実行することはできません";
constexpr const char* kObjStockText = "「MenuObjStock()」でエラー";
constexpr const char* kChangeSelectText = "%s(%d)：差分選択テーブルの番号が範囲外です";
// A running skip that stops drops the presses of this many input cycles.
constexpr std::int32_t kSkipStopMuteCycles = 30;

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value); }

// The wait of a command is over: process 0 no longer paces the scheduler for it.
void EndWait(ScriptVm& vm) {
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void ClearDecideAndSkip(InputState& input) {
  input.decideInput = kDecideNone;
  input.decideByMouse = 0;
  input.decideByKey = 0;
  input.skipActive = 0;
  StopSkipKey(input);
}

// Skipping stops; a skip that was running mutes the next presses.
void StopRunningSkip(InputState& input) {
  if (input.skipActive != 0) input.inputMuteCount = kSkipStopMuteCycles;
  input.skipActive = 0;
  StopSkipKey(input);
}

// GameEnd 0 ends at once; any other flag asks first. The instruction that halts has no tail.
void GameEnd(ScriptVm& vm) {
  if (FetchInt(vm) == 0 || AskWhetherToEnd(vm)) {
    vm.halted = true;
    return;
  }
  ClearKeysDecideAndSkip(vm.engine.input);
}

void SetGameEndCall(ScriptVm& vm) {
  const std::int32_t flag = FetchInt(vm);
  std::atomic<std::int32_t>& depth = vm.engine.sched.systemCallDepth;
  InputState& input = vm.engine.input;
  if (flag != 0) {
    depth += 1;
    ClearDecideAndSkip(input);
    vm.engine.choices.choiceKeyHighlight = 0;
    vm.selExLoopActive = 0;
    return;
  }
  std::int32_t d = depth.load();
  while (d > 0 && !depth.compare_exchange_weak(d, d - 1)) {
  }
  ClearKeysDecideAndSkip(input);
}

template <ResetScope scope>
void SystemReset(ScriptVm& vm) {
  if (vm.currentProc != 0) {
    ReportScriptErrorUtf8(vm, kResetInSubProcessText);
    return;
  }
  RunSystemReset(vm, scope);
}

// While a lock holds skipping on, the instruction waits.
bool WaitsForSkipLock(ScriptVm& vm) {
  if (vm.engine.input.skipLockCount == 0) return false;
  WaitForNextPass(vm);
  return true;
}

void SetSkip(ScriptVm& vm) {
  if (FetchInt(vm) != 0) {
    vm.engine.input.skipForbidden = false;
    return;
  }
  if (WaitsForSkipLock(vm)) return;
  EndWait(vm);
  vm.engine.input.skipForbidden = true;
  StopRunningSkip(vm.engine.input);
}

void SetSkipMode(ScriptVm& vm) { vm.engine.input.skipReadOnly = FetchInt(vm) != 0; }

template <bool throughChoices>
void SkipStart(ScriptVm& vm) {
  InputState& input = vm.engine.input;
  if (input.skipForbidden) return;
  input.skipOn = 1;
  input.skipActive = 1;
  input.skipThroughChoices = throughChoices ? 1 : 0;
  ClearKeyTables(input);
}

void SkipStop(ScriptVm& vm) {
  if (WaitsForSkipLock(vm)) return;
  EndWait(vm);
  StopRunningSkip(vm.engine.input);
}

void SkipReleaseLock(ScriptVm& vm) {
  std::atomic<std::int32_t>& count = vm.engine.input.skipLockCount;
  if (FetchInt(vm) != 0) {
    count += 1;
    return;
  }
  std::int32_t c = count.load();
  while (c > 0 && !count.compare_exchange_weak(c, c - 1)) {
  }
}

void ObjStock(ScriptVm& vm) {
  std::int32_t v[6];
  for (std::int32_t& value : v) value = FetchInt(vm);
  bool accepted = false;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    accepted = SetObjRanges(vm.engine.displayManager, v[0], v[1], v[2], v[3], v[4], v[5]);
  }
  if (!accepted) ReportScriptErrorUtf8(vm, kObjStockText);
}

void SetColorBG(ScriptVm& vm) {
  const std::uint8_t red = LowByte(FetchInt(vm));
  const std::uint8_t green = LowByte(FetchInt(vm));
  const std::uint8_t blue = LowByte(FetchInt(vm));
  const CountedLockHold hold(vm.engine.drawLock);
  MarkDrawingPending(vm.engine.displayManager);
  SetBackgroundColor(vm.engine.displayManager, red, green, blue);
}

void CheckSkip(ScriptVm& vm) { FetchIntRef(vm) = vm.engine.input.skipOn; }

void GetScriptNo(ScriptVm& vm) { FetchIntRef(vm) = CurrentFrame(vm).seenNo; }

void GetGameEndMode(ScriptVm& vm) { FetchIntRef(vm) = vm.engine.exit.gameEndMode; }

// The table entry of an index operand (its low byte); an index past the table is an error.
std::atomic<std::uint8_t>* ChangeSelectEntry(ScriptVm& vm, std::int32_t index,
                                             const char* command) {
  const std::uint8_t i = LowByte(index);
  if (i < kChangeSelectEntries) return &vm.engine.resources.changeSelectTable[i];
  char text[160];
  std::snprintf(text, sizeof text, kChangeSelectText, command, i);
  ReportScriptErrorUtf8(vm, text);
  return nullptr;
}

void ChengeSelectCG(ScriptVm& vm) {
  const std::int32_t index = FetchInt(vm);
  const std::uint8_t value = LowByte(FetchInt(vm));
  if (std::atomic<std::uint8_t>* entry = ChangeSelectEntry(vm, index, "ChengeSelectCG"))
    *entry = value;
}

void GetChengeSelectCGNo(ScriptVm& vm) {
  const std::int32_t index = FetchInt(vm);
  std::int32_t& cell = FetchIntRef(vm);
  if (std::atomic<std::uint8_t>* entry = ChangeSelectEntry(vm, index, "GetChengeSelectCGNo"))
    cell = *entry;
}

bool NamesVariant(std::string_view name) {
  for (const std::string_view word : {"change_", "Change_", "CHANGE_"}) {
    if (name.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// The back state's picture loaded again by its name, through the table as it stands now; a picture
// that cannot be loaded leaves the state without one. Frame packs keep their frame.
void ReloadVariant(Engine& engine, ObjState& s) {
  if (s.isFramePack != 0) return;
  auto picture = std::make_unique<ImageSurface>();
  if (!LoadCgFolderPicture(engine, FieldText(s.fileName), *picture)) picture.reset();
  SetOwnedImage(s, std::move(picture));
}

// Under drawLock: every object whose own front picture is a variant takes the variant the table
// picks now.
void ReLoadChengeCG(ScriptVm& vm) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  const CountedLockHold hold(engine.drawLock);
  for (int n = 0; n < m.objCount; ++n) {
    DisplayObject& o = m.objArray[n];
    if (o.front.imageLink != kOwnPicture || !NamesVariant(FieldText(o.front.fileName))) continue;
    MoveFrontToBack(m, n);
    ReloadVariant(engine, o.back);
    o.dirty = 1;
  }
  InvalidateScreenRect(m, m.screenRect);
  MarkDrawingPending(m);
}

}  // namespace

void RegisterGameControlCommands(CommandRegistry& r) {
  r.Family(CommandFamily::GameControl, {{"GameEnd", GameEnd},
                                        {"SetGameEndCall", SetGameEndCall},
                                        {"SystemReset", SystemReset<ResetScope::Full>},
                                        {"SystemResetEx", SystemReset<ResetScope::KeepPicture>},
                                        {"SetSkip", SetSkip},
                                        {"SetSkipMode", SetSkipMode},
                                        {"SkipStart", SkipStart<false>},
                                        {"SkipStartSEL", SkipStart<true>},
                                        {"SkipStop", SkipStop},
                                        {"SkipReleaseLock", SkipReleaseLock},
                                        {"ObjStock", ObjStock},
                                        {"SetColorBG", SetColorBG},
                                        {"CheckSkip", CheckSkip},
                                        {"GetScriptNo", GetScriptNo},
                                        {"GetGameEndMode", GetGameEndMode},
                                        {"ChengeSelectCG", ChengeSelectCG},
                                        {"ReLoadChengeCG", ReLoadChengeCG},
                                        {"GetChengeSelectCGNo", GetChengeSelectCGNo}});
}

}  // namespace ruvo
