// SetTextBox, SetTextBoxEx, ReleaseTextBox, SetFontBox, ReleaseFontBox: text-entry boxes and the
// font list over the picture, each filling a string variable with what the player types or picks.
// The window opens and closes them; the commands ask it and wait.
#include <cstring>

#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/system_config.h"
#include "script/text_box_list.h"
#include "script/window_requests.h"

namespace ruvo {
namespace {

// A Windows colour (0x00BBGGRR) from the script's red, green and blue.
std::uint32_t ColorOf(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return (static_cast<std::uint32_t>(red) & 0xFF) |
         (static_cast<std::uint32_t>(green) & 0xFF) << 8 |
         (static_cast<std::uint32_t>(blue) & 0xFF) << 16;
}

platform::Rect FetchRect(ScriptVm& vm) {
  platform::Rect rect;
  rect.left = FetchInt(vm);
  rect.top = FetchInt(vm);
  rect.right = FetchInt(vm);
  rect.bottom = FetchInt(vm);
  return rect;
}

// The slot names a configured box; otherwise the script error, and the command does nothing.
bool CheckSlot(ScriptVm& vm, std::int32_t slot) {
  if (slot >= 0 && static_cast<std::uint32_t>(slot) < vm.engine.config.systemConfig.textBoxCount)
    return true;
  ReportScriptErrorUtf8(vm, "テキストボックス番号が範囲外です");
  return false;
}

// Opens the box of the request in its slot. What the box it replaces took goes into that box's
// variable first.
void SendTextBox(ScriptVm& vm, TextBoxRequest& request, StrCell& target, bool rich) {
  if (!CheckSlot(vm, request.slot)) return;
  CopyTextBoxTexts(vm.engine.textBoxList);
  request.target = &target;
  request.text = std::string(CellText(target));
  WindowRequests& requests = *vm.engine.windowRequests;
  if (rich) {
    requests.RichTextBoxOpen(request);
  } else {
    requests.TextBoxOpen(request);
  }
  requests.ShowCursor();
}

// The operands both boxes begin with: slot, rectangle, font size and bold.
TextBoxRequest FetchBoxPlace(ScriptVm& vm) {
  TextBoxRequest request;
  request.slot = FetchInt(vm);
  request.rect = FetchRect(vm);
  request.pointSize = FetchInt(vm);
  request.bold = FetchInt(vm);
  return request;
}

void SetTextBox(ScriptVm& vm) {
  TextBoxRequest request = FetchBoxPlace(vm);
  StrCell& target = FetchStrRef(vm);
  SendTextBox(vm, request, target, false);
}

void SetTextBoxEx(ScriptVm& vm) {
  TextBoxRequest request = FetchBoxPlace(vm);
  const std::int32_t textRed = FetchInt(vm);
  const std::int32_t textGreen = FetchInt(vm);
  const std::int32_t textBlue = FetchInt(vm);
  request.textColor = ColorOf(textRed, textGreen, textBlue);
  const std::int32_t backRed = FetchInt(vm);
  const std::int32_t backGreen = FetchInt(vm);
  const std::int32_t backBlue = FetchInt(vm);
  request.backgroundColor = ColorOf(backRed, backGreen, backBlue);
  StrBuffer face;
  FetchStr(vm, face);
  request.face = std::string(BufferText(face));
  StrCell& target = FetchStrRef(vm);
  request.maxLength = FetchInt(vm);
  SendTextBox(vm, request, target, true);
}

// The box goes, and the variable gets what it held last.
void ReleaseTextBox(ScriptVm& vm) {
  const std::int32_t slot = FetchInt(vm);
  if (!CheckSlot(vm, slot)) return;
  vm.engine.windowRequests->TextBoxClose(slot);
  CopyTextBoxTexts(vm.engine.textBoxList);
  vm.engine.windowRequests->HideCursor();
}

void SetFontBox(ScriptVm& vm) {
  FontDialogRequest request;
  request.rect = FetchRect(vm);
  request.pointSize = FetchInt(vm);
  request.bold = FetchInt(vm);
  StrCell& target = FetchStrRef(vm);
  request.target = &target;
  request.face = std::string(vm.activeFontFace.data(),
                             strnlen(vm.activeFontFace.data(), vm.activeFontFace.size()));
  CopyTextBoxTexts(vm.engine.textBoxList);
  vm.engine.windowRequests->FontDialogOpen(request);
  vm.engine.windowRequests->ShowCursor();
}

void ReleaseFontBox(ScriptVm& vm) {
  vm.engine.windowRequests->FontDialogClose();
  CopyTextBoxTexts(vm.engine.textBoxList);
  vm.engine.windowRequests->HideCursor();
}

}  // namespace

void RegisterTextBoxCommands(CommandRegistry& r) {
  r.Family(CommandFamily::TextBox, {{"SetTextBox", SetTextBox},
                                    {"SetTextBoxEx", SetTextBoxEx},
                                    {"ReleaseTextBox", ReleaseTextBox},
                                    {"SetFontBox", SetFontBox},
                                    {"ReleaseFontBox", ReleaseFontBox}});
}

}  // namespace ruvo
