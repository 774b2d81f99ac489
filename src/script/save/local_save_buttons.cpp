// The local save's button blocks: the button stack, top first, then the live set (its state block,
// records and keyboard chain), all in the records' stored layouts; and the custom cursor's file.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/button_state.h"
#include "script/buttons.h"
#include "script/engine.h"
#include "script/mouse_commands.h"
#include "script/save/local_save_blocks.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

void WriteScriptRef(SaveWriter& out, const ButtonScriptRef& script) {
  out.I32(script.seen);
  out.Text({script.label, strnlen(script.label, sizeof script.label)}, sizeof script.label);
}

void WriteRecord(SaveWriter& out, const ButtonRecord& r) {
  out.U16(r.ownerProc);
  out.U8(r.state);
  out.Zeros(1);
  out.U16(r.hoverProc);
  out.U16(r.layer);
  out.I32(r.rect.left);
  out.I32(r.rect.top);
  out.I32(r.rect.right);
  out.I32(r.rect.bottom);
  out.U8(r.clickIsCall);
  out.Zeros(3);
  WriteScriptRef(out, r.click);
  WriteScriptRef(out, r.enter);
  WriteScriptRef(out, r.leave);
  out.I32(r.userValue);
}

// The two table references of the stored block are written as 0.
void WriteStateBlock(SaveWriter& out, const ButtonStateBlock& b) {
  out.U8(b.buttonsStopped);
  out.Zeros(3);
  out.I32(b.buttonActiveCount);
  out.I32(b.buttonChainCount);
  out.U32(0);
  out.U32(0);
  out.I32(b.hoveredButton);
  out.I32(b.prevHoveredButton);
  out.I32(b.selActiveCount);
}

void WriteSet(SaveWriter& out, const ButtonStateBlock& block, const ButtonSet& set,
              std::size_t buttonCount) {
  WriteStateBlock(out, block);
  for (std::size_t i = 0; i < buttonCount; ++i)
    WriteRecord(out, i < set.table.size() ? set.table[i] : ButtonRecord{});
  for (std::size_t i = 0; i < buttonCount; ++i) out.I32(i < set.chain.size() ? set.chain[i] : 0);
}

bool ScriptRefIsSound(const ButtonScriptRef& script) {
  return script.seen >= kNoScript && script.seen <= 0xFFFF;
}

// A stored set: every count and button number inside the table, every state one a button has,
// every script a Seen number or none. A bad set fails `in`.
void ReadSet(SaveReader& in, std::size_t buttonCount, ButtonStateBlock& block, ButtonSet& set) {
  DecodeStoredRecord(kButtonStateBlockFields, in.Take(kButtonStateBlockStoredSize), block);
  const auto count = static_cast<std::int64_t>(buttonCount);
  const auto isButtonOrNone = [count](std::int32_t n) { return n >= kNoButton && n < count; };
  if (block.buttonActiveCount < 0 || block.buttonChainCount < 0 || block.buttonChainCount > count ||
      !isButtonOrNone(block.hoveredButton) || !isButtonOrNone(block.prevHoveredButton) ||
      block.selActiveCount < 0) {
    in.Fail();
  }
  set = MakeButtonSet(static_cast<std::uint32_t>(buttonCount));
  for (ButtonRecord& record : set.table) {
    if (!in.Ok()) return;
    DecodeStoredRecord(kButtonRecordFields, in.Take(kButtonRecordStoredSize), record);
    if (record.state > kRectButton || !ScriptRefIsSound(record.click) ||
        !ScriptRefIsSound(record.enter) || !ScriptRefIsSound(record.leave)) {
      in.Fail();
    }
  }
  for (std::int32_t& entry : set.chain) entry = in.I32();
}

struct StagedButtons {
  std::vector<ButtonStackNode> stack;  // back() is the top, as in ScriptVm
  ButtonStateBlock live;
  ButtonSet liveSet;
};

void ApplyButtons(ScriptVm& vm, StagedButtons& s) {
  ButtonState& buttons = vm.engine.buttons;
  vm.buttonStack = std::move(s.stack);
  buttons.live = std::move(s.liveSet);
  RestoreLiveBlock(vm.engine, s.live);
  // The pointer is tested anew over the restored set.
  buttons.hoveredButton = kNoButton;
  InvalidateHitTest(buttons);
}

}  // namespace

bool WriteButtonsBlock(ScriptVm& vm, SaveWriter& out) {
  const std::size_t buttonCount = vm.engine.config.systemConfig.buttonCount;
  out.I32(static_cast<std::int32_t>(vm.buttonStack.size()));
  for (auto node = vm.buttonStack.rbegin(); node != vm.buttonStack.rend(); ++node)
    WriteSet(out, node->block, node->set, buttonCount);
  WriteSet(out, LiveBlock(vm.engine), vm.engine.buttons.live, buttonCount);
  return true;
}

std::unique_ptr<StagedBlock> ReadButtonsBlock(ScriptVm& vm, SaveReader& in) {
  const std::size_t buttonCount = vm.engine.config.systemConfig.buttonCount;
  const std::size_t setSize =
      kButtonStateBlockStoredSize + buttonCount * (kButtonRecordStoredSize + 4);
  StagedButtons s;
  const std::int32_t depth = in.I32();
  // Every pushed set and the live one must still be in the file before any is made.
  if (depth < 0 || (static_cast<std::uint64_t>(depth) + 1) * setSize > in.Remaining()) in.Fail();
  for (std::int32_t i = 0; i < depth && in.Ok(); ++i) {
    ButtonStackNode& node = s.stack.emplace_back();
    ReadSet(in, buttonCount, node.block, node.set);
  }
  std::reverse(s.stack.begin(), s.stack.end());
  if (in.Ok()) ReadSet(in, buttonCount, s.live, s.liveSet);
  return Staged(in, std::move(s), ApplyButtons);
}

void WriteCursorFile(ScriptVm& vm, SaveWriter& out) { out.Text(vm.cursorFile, 260); }

void ApplyCursorFile(ScriptVm& vm, const std::string& name) {
  if (name != vm.cursorFile) SetCustomCursor(vm, name);
}

}  // namespace ruvo
