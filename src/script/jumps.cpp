/*
 * Moves a process's frame to a new script position. The two jumps and the two process starts share
 * PlaceFrame, which looks up the Seen, sets the code position and resets the process's wait; they
 * differ in whose frame moves and in whether a failure halts. GoToBlockTarget stays inside the
 * present Seen and changes only the position.
 */
#include "script/jumps.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/codepage.h"
#include "script/debug/debug_state.h"
#include "script/engine.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {

namespace {

std::string SeenNumberText(std::uint16_t seenNo) {
  // A 16-bit number has at most five digits, so the text fits: 7 gives seen0007, 65535 gives
  // seen65535.
  char text[16];
  std::snprintf(text, sizeof text, "seen%04d", seenNo);
  return text;
}

void ReportMissingSeen(ScriptVm& vm, std::uint16_t seenNo) {
  ReportScriptError(vm, platform::FromUtf8("ジャンプ先テキストデータが見つかりません　『") +
                            SeenNumberText(seenNo) + platform::FromUtf8("』"));
}

// The label is game text already; only the fixed parts are converted.
void ReportMissingLabel(ScriptVm& vm, std::uint16_t seenNo, std::string_view label) {
  ReportScriptError(vm, platform::FromUtf8("ジャンプ先ラベルが見つかりません　『") +
                            SeenNumberText(seenNo) + " \"" + std::string(label) + "\"" +
                            platform::FromUtf8("』"));
}

// Puts the process's frame at the start of the Seen or at its label; false after the report.
bool PlaceFrame(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo,
                std::optional<std::string_view> label) {
  ScriptFrame& frame = *vm.slots[process].frame;
  SeenFile* seen = FindSeenFile(vm.seenFiles, seenNo);
  frame.seenNo = seenNo;
  frame.seen = seen;
  // The frame already carries the new number here, but its position is still the old one. Clearing
  // the Seen on each failure keeps Dispatch from running that old position against the new Seen.
  if (seen == nullptr || !seen->HasData()) {
    ReportMissingSeen(vm, seenNo);
    frame.seen = nullptr;
    return false;
  }
  if (label) {
    const std::optional<std::uint32_t> at = FindLabel(*seen, *label);
    if (!at) {
      ReportMissingLabel(vm, seenNo, *label);
      frame.seen = nullptr;
      return false;
    }
    // A label's position is stored as found, without adding codeOffset, unlike a block target.
    frame.ip = *at;
  } else {
    frame.ip = seen->header.codeOffset;
  }
  ResetProcessWait(vm, process);
  if (vm.engine.debug.debugMode && process == 0) {
    frame.debugLine = -1;
    ShowMainSeenInTitle(vm.engine, seenNo, -1);
  }
  return true;
}

}  // namespace

void JumpToSeen(ScriptVm& vm, std::uint16_t seenNo) {
  if (!PlaceFrame(vm, vm.currentProc, seenNo, std::nullopt)) vm.halted = true;
}

void JumpToLabel(ScriptVm& vm, std::uint16_t seenNo, std::string_view label) {
  if (!PlaceFrame(vm, vm.currentProc, seenNo, label)) vm.halted = true;
}

void StartProcAtSeen(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo) {
  // The result is dropped on purpose of the contract: only the jumps of the current process halt.
  PlaceFrame(vm, process, seenNo, std::nullopt);
}

void StartProcAtLabel(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo,
                      std::string_view label) {
  PlaceFrame(vm, process, seenNo, label);
}

bool GoToBlockTarget(ScriptVm& vm, std::uint32_t target) {
  ScriptFrame& frame = CurrentFrame(vm);
  // The frame must hold a Seen here. The sum needs 64 bits: with a code offset of 100, target
  // 4294967280 would wrap to 84 in 32 bits and pass the range check.
  const std::uint64_t at = std::uint64_t{frame.seen->header.codeOffset} + target;
  // A target exactly at the size is accepted; the end-of-data check of the common tail then
  // reports it.
  if (at > frame.seen->size) {
    char text[120];
    std::snprintf(text, sizeof text, "ブロックの飛び先が範囲外です　『%.40s %u』",
                  std::string(vm.commandName).c_str(), target);
    ReportScriptErrorUtf8(vm, text);
    vm.halted = true;
    return false;
  }
  frame.ip = static_cast<std::uint32_t>(at);
  return true;
}

void ShowMainSeenInTitle(const Engine& engine, std::uint16_t seenNo, std::int32_t debugLine) {
  if (engine.mainWindow == nullptr) return;
  const std::string_view title(engine.config.systemConfig.gameTitle);
  char suffix[48];
  if (debugLine == -1) {
    std::snprintf(suffix, sizeof suffix, "  [Seen%04d]", seenNo);
  } else {
    std::snprintf(suffix, sizeof suffix, "  [Seen%04d (%d)]", seenNo, debugLine);
  }
  engine.mainWindow->SetTitle(std::string(title) + suffix);
}

}  // namespace ruvo
