// Neutral bodies and definitions for what other modules of the program provide once they are
// built. Each entry goes when its module lands; until then the script VM runs without it.
#include "graphics/effects.h"
#include "graphics/text_renderer.h"
#include "script/backlog.h"
#include "script/buttons.h"
#include "script/choices.h"
#include "script/key_interrupts.h"
#include "script/message_window.h"
#include "script/mouse_commands.h"
#include "shell/debug/debug_windows.h"
#include "shell/text_box_list.h"
#include "shell/window_requests.h"

namespace ruvo {

// graphics
bool IsScreenEffectRunning() { return false; }
std::int32_t ProgEffectOnCount() { return 0; }
std::int32_t ProcEffectCount(std::uint16_t) { return 0; }
void StopAllProcessEffects() {}
void ClearProcessEffects(std::uint16_t) {}
void CreateScriptTextRenderers(ScriptVm&) {}
void DestroyScriptTextRenderers(ScriptVm&) {}

// script
void InitBacklog(ScriptVm&) {}
void SetUpMessageWindowObjects(ScriptVm&) {}
void SetUpMessageText(ScriptVm&) {}
void ApplyTextFadeSettings(ScriptVm&) {}
void ReleaseTemplatePictures(ScriptVm&) {}
bool StaysHiddenWithMessageWindow(int) { return false; }
void DeleteCustomCursor(ScriptVm&) {}
bool IsAutoModeThreadRunning() { return false; }
void HideShownChoices(ScriptVm&) {}
void RunButtonScripts(ScriptVm&, int) {}
std::atomic<std::int32_t> selActiveCount{0};
std::atomic<std::uint8_t> choiceKeyHighlight{0};

// shell
void CreateTextBoxSlots(TextBoxList&, std::uint32_t) {}
void NotifyWatchWindow(std::uint16_t, std::uint16_t) {}
void RefreshDebugInfoWindows() {}
void CopyMessageReportToClipboard() {}

}  // namespace ruvo
