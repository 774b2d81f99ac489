// The script VM's seven text renderers, their canvases and the message defaults.
#include "script/engine.h"
#include "script/message_window.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

// A slot number past the configured slots gives height 0 instead of reading outside the array.
std::int32_t SlotHeight(const SystemConfig& config, std::uint16_t slotNo) {
  return slotNo < kFontSlotCount ? config.fontSlots[slotNo].height : 0;
}

}  // namespace

// Puts the roles back to their initial order before setting the shadows, so an earlier exchange
// within a pair does not survive.
void CreateScriptTextRenderers(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  w.msgTextRenderer = &w.messageRenderers[0];
  w.msgNameRenderer = &w.messageRenderers[1];
  w.altTextRenderer = &w.messageRenderers[2];
  w.altNameRenderer = &w.messageRenderers[3];
  w.msgTextRenderer->SetTextShadow(true);
  w.msgNameRenderer->SetTextShadow(true);
  w.altTextRenderer->SetTextShadow(false);
  w.altNameRenderer->SetTextShadow(false);
}

void DestroyScriptTextRenderers(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  for (TextRenderer* r : {&w.bakLogRenderer, &w.fullWidthRenderer, &w.selRenderer})
    r->ReleaseTextCanvas();
  // Goes through the array, not the role pointers, so the release does not depend on which
  // renderer holds which role.
  for (TextRenderer& r : w.messageRenderers) r.ReleaseTextCanvas();
}

void SetUpMessageText(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  Engine& engine = vm.engine;
  const SystemConfig& config = engine.config.systemConfig;
  const MsgWndTemplate& t = engine.config.msgWndTemplates[w.msgWndNo];
  const SelWndTemplate& sel = engine.config.selWndTemplates[w.selWndNo];
  // Both renderers of a pair get the same canvas measurements, so exchanging their roles needs no
  // new setup. vm.msgLineHeight must already be set here.
  for (TextRenderer* r : {w.msgTextRenderer, w.altTextRenderer})
    r->SetupTextCanvas(t.textWidth, t.textHeight, vm.msgLineHeight, true);
  for (TextRenderer* r : {w.msgNameRenderer, w.altNameRenderer})
    r->SetupTextCanvas(t.nameWidth, t.nameHeight, SlotHeight(config, t.nameFont), true);
  w.selRenderer.SetupTextCanvas(sel.textWidth, sel.textHeight, SlotHeight(config, sel.fontSlot),
                                true);

  w.baseTextColor = w.currentTextColor = w.speakerColor = w.nameDrawColor = config.defaultTextColor;
  w.lockColorOn = config.defaultColorLock;
  w.lockColor = config.defaultLockColor;
  w.textColorOn = 0;
  w.nameKind = kNoName;
  w.textSpeed = config.defaultTextSpeed;
  // An empty rectangle at the text origin, since no character is drawn yet: an origin of (20, 30)
  // gives {20, 30, 20, 30}.
  w.clickWaitRect = {t.textX, t.textY, t.textX, t.textY};
  {
    // Only the two strings need the lock, as they are read outside the script thread; the context
    // fields around them belong to that thread.
    const CountedLockHold hold(engine.drawLock);
    engine.msgWnd.speakerName.clear();
    engine.msgWnd.pageText.clear();
  }
  w.msgTextRestart = 0;
  w.newPage = 1;
  w.afterPause = 0;
  w.showAll = 0;
  w.msgWaitKind = kMsgWaitNone;
  w.txtKidokuSpeed = 0;
  vm.clickRequest = 0;
}

void ApplyTextFadeSettings(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  const SystemConfig& config = vm.engine.config.systemConfig;
  // Any nonzero setting is stored as 1. The page-change switch is only kept in the context here,
  // while the glyph switch is also passed to the renderers.
  w.txtChangeFade = config.defaultChangeFade != 0 ? 1 : 0;
  w.txtPutFade = config.defaultPutFade != 0 ? 1 : 0;
  const CountedLockHold hold(vm.engine.drawLock);
  // Both text renderers take the switch, so it holds whichever has the main role. The lock keeps
  // it from changing in the middle of a draw.
  w.msgTextRenderer->SetGlyphFade(w.txtPutFade != 0);
  w.altTextRenderer->SetGlyphFade(w.txtPutFade != 0);
}

}  // namespace ruvo
