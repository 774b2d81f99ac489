#include "script/system_reset.h"

#include <algorithm>
#include <chrono>

#include "base/counted_lock.h"
#include "graphics/display_manager.h"
#include "graphics/effects.h"
#include "graphics/load_state.h"
#include "media/audio_manager.h"
#include "script/backlog.h"
#include "script/buttons.h"
#include "script/choices.h"
#include "script/engine.h"
#include "script/indicators.h"
#include "script/input_state.h"
#include "script/key_interrupts.h"
#include "script/message_window.h"
#include "script/process_commands.h"
#include "script/program_effects.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// How often the wait for the effect workers looks at stopWorkers (nobody signals it).
constexpr std::uint32_t kStopCheckMs = 50;

void SupersedeTweens(ObjTweenState& t) {
  ++t.alphaGen;
  ++t.srcGen;
  ++t.destGen;
  ++t.toneGen;
  ++t.spinGen;
  ++t.animationGen;
  ++t.transformGen;
}

// Every worker on an object or the screen finds a newer generation on its record and ends at its
// next step; an armed one leaves instead of starting. The program effects end first.
void SupersedeEffects(Engine& engine) {
  DisplayManager& m = engine.displayManager;
  {
    const CountedLockHold hold(m.drawLock);
    EndAllProgramEffects(engine);
    for (int i = 0; i < m.objCount; ++i) {
      DisplayObject& o = m.objArray[i];
      SupersedeTweens(o.front.tween);
      SupersedeTweens(o.back.tween);
      ++o.effect.effectGen;
      ++o.effect.progAlphaGen;
      ++o.effect.progMaskGen;
    }
    ++m.screenEffect.transitionGen;
    ++m.screenEffect.shakeGen;
  }
  m.effectThreads.Notify();
}

// Sleeps until the running workers have ended, at most kEffectEndWaitMs, and not past a stop.
void WaitForEffectWorkers(Engine& engine) {
  DisplayManager& m = engine.displayManager;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kEffectEndWaitMs);
  const auto over = [&] {
    return m.frame.runningEffectCount.load() == 0 || engine.workers.Stopping();
  };
  while (!over() && std::chrono::steady_clock::now() < deadline) {
    m.effectThreads.WaitFor(over, kStopCheckMs);
  }
}

// A superseded worker leaves its record where it stopped, for the worker that superseded it; with
// none to come, the records take their end state. Under drawLock.
void EndEffectRecords(DisplayManager& m) {
  for (int i = 0; i < m.objCount; ++i) {
    ObjEffectState& e = m.objArray[i].effect;
    if (e.runningEffects != 0 || e.kind == EF_KIND_NONE) continue;
    e.kind = EF_KIND_NONE;
    e.progress = kEffectDone;
    m.objArray[i].dirty = 1;
  }
  ScreenEffect& e = m.screenEffect;
  if (e.runningWorkers == 0 && (e.kind != EF_KIND_NONE || m.transitionKind != kNoTransition)) {
    e.kind = EF_KIND_NONE;
    SetTone(e, Tone{});
    e.progress = kEffectDone;
    m.transitionKind = kNoTransition;
    m.frame.screenEffectRunning = 0;
    InvalidateScreenRect(m, m.screenRect);
  }
}

// Every sub-process ends and process 0 loses its calls; its current frame goes on. Nothing stays
// that only the released processes could have ended: their locks, a request to one of them, the
// depth of a system call whose return is gone.
void ReleaseProcesses(ScriptVm& vm) {
  for (std::uint16_t p = kFirstSubProcess; p <= kLastSubProcess; ++p) {
    ReleaseProcess(vm, p);
    vm.slots[p].lockedBy = -1;
    ClearProcessEffects(vm.engine.displayManager, p);
  }
  vm.liveSubProcCount = 0;
  vm.slots[0].callStack.clear();
  vm.callRequest.pending = 0;
  vm.engine.sched.systemCallDepth = 0;
}

void ClearLocalVariables(ScriptVm& vm) {
  const std::span<std::int32_t> di = vm.variables.IntCells(VarArray::DI);
  std::fill(di.begin(), di.end(), 0);
  for (StrCell& cell : vm.variables.StrCells(VarArray::SI)) cell[0] = '\0';
}

bool IsMessageWindowObject(const MessageWindowObjects& w, int n) {
  return n == w.background || n == w.frame || n == w.text || n == w.nameBackground ||
         n == w.plate || n == w.nameText || (n >= w.firstChoice && n < w.choiceEnd);
}

// Every object but the message window's and the choices' is emptied and hidden; those are only
// hidden at the next commit. Under drawLock.
void EmptyScene(ScriptVm& vm) {
  DisplayManager& m = vm.engine.displayManager;
  const MessageWindowObjects w = MessageWindowObjectNumbers(vm.engine);
  for (int n = 0; n < m.objCount; ++n) {
    DisplayObject& o = m.objArray[n];
    o.visibleRequested = 0;
    if (IsMessageWindowObject(w, n)) continue;
    if (o.visibleNow) {
      o.dirty = 1;
      InvalidateStatePicture(m, o.back);
      InvalidateStatePicture(m, o.front);
    }
    o.aniSkippable = 0;
    ClearObjState(o.front);
    ClearObjState(o.back);
  }
}

// The speaker's name and the page's text go: the name objects are hidden, the text object shows a
// clean copy of its picture from the next frame on. Under drawLock.
void ClearMessageTexts(ScriptVm& vm) {
  Engine& engine = vm.engine;
  MessageWindowContext& w = vm.msgWnd;
  engine.msgWnd.speakerName.clear();
  engine.msgWnd.pageText.clear();
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  for (const int n : {objects.nameText, objects.plate, objects.nameBackground}) {
    DisplayObject* o = SystemObject(engine, n);
    if (o == nullptr || (n == objects.nameBackground && !HoldsPicture(o->front))) continue;
    o->visibleRequested = 0;
    o->dirty = 1;
  }
  if (DisplayObject* o = SystemObject(engine, objects.text)) {
    CloneObjState(o->back, o->front);
    w.msgTextRenderer->ResetTextCanvas(HoldsPicture(o->back) ? o->back.image : nullptr);
    w.msgTextRenderer->TakeChangedRect();
    o->dirty = 1;
  }
  w.altTextRenderer->ResetTextCanvas(&engine.displayManager.altTextImage);
  w.altTextRenderer->TakeChangedRect();
}

// The page state of a game that starts: no name, the window hidden, the next text a new page in
// the base colour, no wait of the message window under way.
void ResetMessageWindowState(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  MessageWindowState& state = vm.engine.msgWnd;
  state.nameActive = false;
  state.msgWndState = kMsgWndHidden;
  w.msgTextRestart = 1;
  vm.autoState = 0;
  w.newPage = 1;
  w.afterPause = 0;
  w.showAll = 0;
  w.nameKind = kNoName;
  w.speakerColor = w.baseTextColor;
  w.msgWaitKind = kMsgWaitNone;
  if (w.textColorOn == 0) w.currentTextColor = w.baseTextColor;
  Typewriter& tw = state.typewriter;
  tw.textFirstPass = tw.rFirstPass = tw.noWaitRFirstPass = tw.pauseFirstPass = 0;
}

void StopEverySound(ScriptVm& vm) {
  const std::uint16_t channels = vm.engine.config.systemConfig.audioChannelCount;
  for (std::uint16_t channel = 0; channel < channels; ++channel)
    StopChannel(vm.engine.audioManager, channel, true);
}

}  // namespace

void EndEffectWorkers(Engine& engine) {
  SupersedeEffects(engine);
  WaitForEffectWorkers(engine);
}

void RunSystemReset(ScriptVm& vm, ResetScope scope) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  const CountedLockHold input(engine.inputLock);
  EndEffectWorkers(engine);
  ReleaseProcesses(vm);
  EndBacklogDrawing(vm);
  {
    const CountedLockHold draw(engine.drawLock);
    MarkDrawingPending(m);
    EndEffectRecords(m);
    ClearLocalVariables(vm);
    ResetButtons(vm);
    SetDefaultKeyBindings(engine.input.interruptKeyTable);
    engine.input.keyInputStack.clear();
    ResetBacklog(vm.backlog);
    DropShownChoices(vm);
    if (scope == ResetScope::Full) {
      EmptyScene(vm);
      ClearMessageTexts(vm);
    }
    engine.msgWnd.textFastForward = 0;
  }
  ResetMessageWindowState(vm);
  SetClickWaitIndicator(vm, IndicatorMode::Reset);
  SetKoeRepeatIndicator(vm, IndicatorMode::Reset);
  vm.koeRepeatChar = 0;
  vm.koeRepeatFile.clear();
  if (engine.debug.debugMode) engine.debug.sounds.SetCurrentVoice(-1, {});
  engine.input.skipLockCount = 0;
  StopEverySound(vm);
}

}  // namespace ruvo
