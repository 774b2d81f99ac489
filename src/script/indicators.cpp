#include "script/indicators.h"

#include <algorithm>

#include "graphics/animation_threads.h"
#include "graphics/frame_cycle.h"
#include "graphics/load_state.h"
#include "script/engine.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

namespace flag = frame_flag;

DisplayObject* IndicatorObject(Engine& engine, std::int32_t n) {
  DisplayManager& m = engine.displayManager;
  return n >= 0 && n < m.objCount ? &m.objArray[n] : nullptr;
}

// The state an indicator is changed in: the back when it holds a picture or the front holds none.
ObjState& IndicatorStateOf(DisplayObject& o) {
  return HoldsPicture(o.back) || !HoldsPicture(o.front) ? o.back : o.front;
}

// Script drawing changes wait for a Disp: the indicators wait with them. (The frames the
// animation threads request do not count: an indicator's own blinking must not drop its hide.)
bool DrawingPending(const Engine& engine) {
  return engine.displayManager.frame.drawChangePending.load() != 0;
}

// drawLock held. A state with patterns loops through them from the first, which it shows at once;
// one without stays as it is.
void StartIndicatorAnimation(Engine& engine, int n, ObjState& s) {
  DisplayManager& m = engine.displayManager;
  PatternAnimationState& p = s.pattern;
  if (p.patCount == 0) {
    p.patMode = 0;
    return;
  }
  p.patMode = 2;
  p.patCurrent = 0;
  p.patWrapped = 0;
  LinkFirstPattern(m, s, false);
  StartPatternAnimation(m, n);
}

// drawLock held: the object is shown (or hidden) at once, with a frame of its own.
void ShowAtOnce(Engine& engine, int n, bool shown) {
  DisplayManager& m = engine.displayManager;
  DisplayObject& o = m.objArray[n];
  if (!shown) IndicatorStateOf(o).pattern.patMode = 0;
  o.visibleRequested = shown ? 1 : 0;
  o.visibleBefore = o.visibleNow;
  o.visibleNow = shown ? 1 : 0;
  if (shown) m.topObj = std::max(m.topObj, n);
  o.dirty = 1;
  // The next frame is composed at once.
  SetClockValue(m.frameClock, 1000);
  SetFrameFlags(m, flag::kDrawPending | flag::kFrameRequested);
  NotifyAnimationChange(m);
}

// Moves the picture (its size kept): at the fixed place, or after the last drawn character.
void PlaceClickIndicator(const ScriptVm& vm, ObjState& s) {
  const IndicatorState& ind = vm.engine.indicators;
  platform::Rect& dest = s.destRect;
  const int width = dest.Width(), height = dest.Height();
  if (ind.clickObjSeparate == kClickObjFixed) {
    dest.left = ind.clickObjX;
    dest.top = ind.clickObjY;
  } else {
    dest.left = vm.msgWnd.clickWaitRect.right + ind.clickObjX;
    dest.top = vm.msgWnd.clickWaitRect.bottom - ind.clickObjY - height;
  }
  dest.right = dest.left + width;
  dest.bottom = dest.top + height;
}

void HideKoeRepeat(Engine& engine, DisplayObject* o) {
  engine.indicators.koeRepeatAvailable = 0;
  if (o != nullptr) {
    CountedLockHold hold(engine.drawLock);
    ShowAtOnce(engine, engine.indicators.koeRepeatObjNo, false);
  }
  WaitFrameTaken(engine.displayManager);
}

// After the voice-repeat button appeared or went: the button thread tests the pointer again.
void RetestPointer(Engine& engine) {
  engine.buttons.lastHitTestX = kNoHitTestPosition;
  engine.buttons.lastHitTestY = kNoHitTestPosition;
}

}  // namespace

void SetClickWaitIndicator(ScriptVm& vm, IndicatorMode mode) {
  Engine& engine = vm.engine;
  IndicatorState& ind = engine.indicators;
  DisplayManager& m = engine.displayManager;
  DisplayObject* o = IndicatorObject(engine, ind.clickObjNo);
  const bool separate = ind.clickObjSeparate != kClickObjNone;
  if (mode == IndicatorMode::Reset) {
    ind.clickObjShown = 0;
    if (!separate || o == nullptr) return;
    {
      CountedLockHold hold(engine.drawLock);
      IndicatorStateOf(*o).pattern.patMode = 0;
      o->visibleRequested = 0;
      MarkObjectChanged(m, ind.clickObjNo);
      NotifyAnimationChange(m);
    }
    WaitFrameTaken(m);
    return;
  }
  if (DrawingPending(engine) || !separate || o == nullptr) return;
  if (mode == IndicatorMode::Hide) {
    if (ind.clickObjShown == 0) return;
    ind.clickObjShown = 0;
    {
      CountedLockHold hold(engine.drawLock);
      ShowAtOnce(engine, ind.clickObjNo, false);
    }
    WaitFrameTaken(m);
    return;
  }
  if (ind.clickObjShown != 0 || engine.msgWnd.msgWndState != kMsgWndShown) return;
  ind.clickObjShown = 1;
  {
    CountedLockHold hold(engine.drawLock);
    ObjState& s = IndicatorStateOf(*o);
    StartIndicatorAnimation(engine, ind.clickObjNo, s);
    if (s.pattern.patCount != 0) PlaceClickIndicator(vm, s);
    ShowAtOnce(engine, ind.clickObjNo, true);
  }
  WaitFrameTaken(m);
}

void SetKoeRepeatIndicator(ScriptVm& vm, IndicatorMode mode) {
  Engine& engine = vm.engine;
  IndicatorState& ind = engine.indicators;
  const bool configured =
      ind.koeRepeatObjNo != kNoKoeRepeat && ind.koeRepeatButtonNo != kNoKoeRepeat;
  DisplayObject* o = IndicatorObject(engine, ind.koeRepeatObjNo);
  if (mode == IndicatorMode::Reset) {
    ind.koeRepeatAvailable = 0;
    if (!configured) return;
    HideKoeRepeat(engine, o);
    RetestPointer(engine);
    return;
  }
  if (DrawingPending(engine) || !configured) return;
  if (mode == IndicatorMode::Hide) {
    if (ind.koeRepeatAvailable == 0) return;
    HideKoeRepeat(engine, o);
    RetestPointer(engine);
    return;
  }
  if (ind.koeRepeatAvailable != 0 || engine.msgWnd.msgWndState != kMsgWndShown) return;
  ind.koeRepeatAvailable = 1;
  if (o != nullptr) {
    CountedLockHold hold(engine.drawLock);
    StartIndicatorAnimation(engine, ind.koeRepeatObjNo, IndicatorStateOf(*o));
    ShowAtOnce(engine, ind.koeRepeatObjNo, true);
  }
  WaitFrameTaken(engine.displayManager);
  RetestPointer(engine);
}

bool IndicatorStaysHidden(const Engine& engine, int n) {
  const IndicatorState& ind = engine.indicators;
  if (ind.clickObjSeparate != kClickObjNone && n == ind.clickObjNo && ind.clickObjShown == 0)
    return true;
  return n == ind.koeRepeatObjNo && ind.koeRepeatAvailable == 0;
}

}  // namespace ruvo
