#include "script/message_window_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/little_endian.h"
#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "graphics/text_renderer.h"
#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "platform/frame_pixels.h"
#include "script/auto_mode.h"
#include "script/backlog.h"
#include "script/debug/debug_windows.h"
#include "script/engine.h"
#include "script/indicators.h"
#include "script/jumps.h"
#include "script/message_window.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kUncommittedText = "直前の描画変更を処理しないままテキストを表示しました";
constexpr const char* kLineHeightText = "メッセージウインドウの改行幅指定にエラーがあります";
constexpr const char* kOverflowText = "メッセージウインドウの文字が溢れました";

// The expanded text of one instruction holds at most this much, as the operand buffers do.
constexpr std::size_t kTextCapacity = 260;
// The page-change fade lasts this long and darkens by this much per millisecond.
constexpr std::uint32_t kChangeFadeMs = 150;
constexpr double kChangeFadeRate = 1.7;
// The opcode of R (0x0E04) as stored, with its two marker bytes.
constexpr std::uint8_t kPageEndBytes[] = {0x04, 0x0E, 0x11, 0x11};

Clock& MadeOnFirstUse(std::unique_ptr<Clock>& clock, ClockSource& source) {
  if (clock == nullptr) clock = std::make_unique<Clock>(source);
  return *clock;
}

Clock& TextClock(ScriptVm& vm) {
  return MadeOnFirstUse(vm.engine.msgWnd.typewriter.textClock, vm.engine.clockSource);
}

bool Skipping(const ScriptVm& vm) { return vm.engine.input.skipActive != 0; }

void EndWait(ScriptVm& vm) {
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void StopSkipping(InputState& input) {
  StopSkipKey(input);
  input.skipActive = 0;
}

DisplayObject* TextObject(Engine& engine) {
  return SystemObject(engine, MessageWindowObjectNumbers(engine).text);
}

// The text object's front picture, where the typewriter draws; `none` when it holds none.
ImageSurface& TextTarget(Engine& engine, ImageSurface& none) {
  DisplayObject* o = TextObject(engine);
  return o != nullptr && HoldsPicture(o->front) ? *o->front.image : none;
}

// What the renderer changed in the text object's picture, on the screen; composed again in the
// next frame without redrawing the rest of the window.
void InvalidateTextChange(Engine& engine, TextRenderer& renderer) {
  const Rect changed = renderer.TakeChangedRect();
  DisplayObject* o = TextObject(engine);
  if (o == nullptr || platform::IsEmptyRect(changed)) return;
  const Rect& at = o->front.destRect;
  InvalidateScreenRect(engine.displayManager, {at.left + changed.left, at.top + changed.top,
                                               at.left + changed.right, at.top + changed.bottom});
}

// A frame at once for what was invalidated; under drawLock.
void RequestChangedFrame(Engine& engine) {
  DisplayManager& m = engine.displayManager;
  SetFrameFlags(m, frame_flag::kDrawPending | frame_flag::kFrameRequested);
  SetClockValue(m.frameClock, 1000);
}

void StepTextFades(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  ImageSurface none;
  w.msgTextRenderer->StepGlyphFades(TextTarget(vm.engine, none));
  w.altTextRenderer->StepGlyphFades(vm.engine.displayManager.altTextImage);
  InvalidateTextChange(vm.engine, *w.msgTextRenderer);
  w.altTextRenderer->TakeChangedRect();
}

// After a page shown at once, the glyph fades run here, one step a pass. True while they do.
bool RunFadesAfterFastPage(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  MessageWindowState& state = vm.engine.msgWnd;
  if (w.showAll == 0 || (state.textFastForward == 0 && !w.msgTextRenderer->HasGlyphFades()))
    return false;
  state.textFastForward = 0;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    StepTextFades(vm);
    RequestObjectFrame(vm.engine, MessageWindowObjectNumbers(vm.engine).text);
  }
  WaitFrameTaken(vm.engine.displayManager);
  WaitForNextPass(vm);
  return true;
}

// One step of the fade of the old text before a new page; false once it is over. Under drawLock.
bool StepTextChangeFade(ScriptVm& vm) {
  Typewriter& tw = vm.engine.msgWnd.typewriter;
  Clock& clock = MadeOnFirstUse(tw.changeFadeClock, vm.engine.clockSource);
  if (!clock.Running()) {
    StartClock(clock, 1);
    SetClockValue(clock, 0);
  }
  const std::uint32_t elapsed = ReadClock(clock);
  if (elapsed >= kChangeFadeMs) {
    StopClock(clock);
    return false;
  }
  const auto p = static_cast<std::uint8_t>(static_cast<int>(elapsed * kChangeFadeRate));
  const std::uint8_t q = tw.changeFadeStep;
  if (p == q) return true;
  tw.changeFadeStep = p;
  const int factor = static_cast<std::uint8_t>(q - p - 1);
  DisplayObject* o = TextObject(vm.engine);
  if (o == nullptr || !HoldsPicture(o->front) || !HasMask(*o->front.image)) return true;
  const ImageSurface& picture = *o->front.image;
  for (int y = 0; y < StoredHeight(picture); ++y) {
    std::uint8_t* mask = MaskRow(picture, y);
    for (int x = 0; x < StoredWidth(picture); ++x, mask += MaskStep(picture))
      *mask = static_cast<std::uint8_t>((*mask * factor) >> 8);
  }
  return true;
}

// The index of the page's read flag: the R that follows the text in the Seen's data, searched
// from the second byte of the text operand.
std::optional<std::uint32_t> FollowingPageIndex(std::span<const std::uint8_t> data,
                                                std::uint32_t textStart) {
  const std::span<const std::uint8_t> page(kPageEndBytes);
  for (std::size_t i = std::size_t{textStart} + 1; i + page.size() + 4 <= data.size(); ++i) {
    if (!std::equal(page.begin(), page.end(), data.begin() + static_cast<std::ptrdiff_t>(i)))
      continue;
    return ReadLe32(data.data() + i + page.size());
  }
  return std::nullopt;
}

bool PageFlagSet(const SeenFile* seen, std::uint32_t index) {
  return seen != nullptr && index < seen->kidokuFlags.size() && seen->kidokuFlags[index] != 0;
}

// Appends to a bounded text; what does not fit is dropped whole, so the text never ends inside a
// character.
void AppendBounded(std::string& text, std::string_view more, std::size_t limit) {
  const std::size_t room = limit > text.size() ? limit - text.size() : 0;
  text.append(more.substr(0, platform::PrefixAtCharBoundary(more, room)));
}

// The fresh start of a text: its operands, the read state of its page, the expanded text, and a
// new page when one is due.
void StartText(ScriptVm& vm, bool instant) {
  Engine& engine = vm.engine;
  MessageWindowContext& w = vm.msgWnd;
  MessageWindowState& state = engine.msgWnd;
  Typewriter& tw = state.typewriter;
  ScriptFrame& frame = CurrentFrame(vm);
  const bool mainProc = vm.currentProc == 0;
  w.msgTextRestart = 0;
  if (w.newPage != 0) CloseBacklogEntry(vm, vm.instructionStart + 2);
  tw.shownTextSeen = frame.seenNo;
  tw.shownTextOffset = vm.instructionStart;
  if (engine.displayManager.frame.drawChangePending != 0) {
    ReportScriptErrorUtf8(vm, kUncommittedText);
    CommitDisplayForText(engine.displayManager, vm.pendingDispKind);
  }
  FetchRawU16(vm);
  state.currentLineNo = static_cast<std::int32_t>(FetchRawU32(vm));
  if (engine.debug.debugMode && mainProc) {
    frame.debugLine = state.currentLineNo;
    ShowMainSeenInTitle(engine, frame.seenNo, frame.debugLine);
  }

  w.pageRead = 0;
  if (!instant && mainProc && w.txtKidokuSpeed != 0) {
    const std::optional<std::uint32_t> index = FollowingPageIndex(SeenData(frame.seen), frame.ip);
    w.pageRead = index && PageFlagSet(frame.seen, *index) ? 1 : 0;
  }

  char expanded[kTextCapacity];
  const std::size_t length = ExpandCodeText(vm, expanded, sizeof expanded);
  tw.pageTextBuffer.assign(expanded, length);
  w.afterPause = 0;

  const bool startsPage = w.newPage != 0;
  if (startsPage) {
    {
      const CountedLockHold hold(engine.drawLock);
      w.showAll = 0;
      state.textFastForward = 0;
      w.showRestRequest = 0;
      state.pageText.clear();
      DisplayObject* text = TextObject(engine);
      w.msgTextRenderer->ResetTextCanvas(
          text != nullptr && HoldsPicture(text->front) ? text->front.image : nullptr);
      w.altTextRenderer->ResetTextCanvas(&engine.displayManager.altTextImage);
      w.msgTextRenderer->TakeChangedRect();
      w.altTextRenderer->TakeChangedRect();
      w.newPage = 0;
      w.msgTextRenderer->SetGlyphFade(w.txtPutFade != 0);
      w.altTextRenderer->SetGlyphFade(w.txtPutFade != 0);

      const bool named = w.nameKind != kNoName;
      const bool shown = named && state.msgWndState == kMsgWndShown;
      state.nameActive = named;
      if (!named) state.speakerName.clear();
      for (const int n : NameObjectNumbers(engine)) {
        DisplayObject* o = SystemObject(engine, n);
        if (o == nullptr || (!HoldsPicture(o->front) && !HoldsPicture(o->back))) continue;
        if (named && !shown) continue;
        o->visibleNow = o->visibleRequested = o->visibleBefore = shown ? 1 : 0;
        o->dirty = 1;
        if (shown) engine.displayManager.topObj = std::max(engine.displayManager.topObj, n);
      }
      RequestObjectFrame(engine, MessageWindowObjectNumbers(engine).text);
    }
    WaitFrameTaken(engine.displayManager);
    tw.pageAccum.clear();
  }
  AppendBounded(tw.pageAccum, tw.pageTextBuffer, kPageAccumMax);
  if (engine.debug.debugMode && NoteShownText(vm, startsPage, tw.pageTextBuffer, tw.pageAccum)) {
    tw.instantPage = 0;
    instant = false;
  }

  if (!instant && mainProc && w.textSpeed != 0) {
    Clock& clock = TextClock(vm);
    if (!clock.Running()) StartClock(clock, w.textSpeed);
  }
  SetClockValue(TextClock(vm), 1);
  tw.lastDrawResult = text_draw::kDrawn;
  tw.textPos = 0;
  tw.textResumeOffset = CurrentFrame(vm).ip;
}

// The decide key is held and no auto-repeat deadline is pending.
bool DecideKeyHeld(const ScriptVm& vm) {
  return vm.engine.input.decideHoldState != 0 && vm.engine.input.decideRepeatDeadline == 0;
}

// Whether the rest of the page is to be drawn at once now.
bool ShowsRestAtOnce(ScriptVm& vm) {
  const InputState& input = vm.engine.input;
  const MessageWindowContext& w = vm.msgWnd;
  return (vm.engine.msgWnd.typewriter.instantPage != 0 && vm.currentProc == 0) ||
         w.textSpeed == 0 || input.decideInput != 0 || w.showRestRequest != 0 || w.pageRead != 0 ||
         vm.engine.msgWnd.msgWndState != kMsgWndShown || DecideKeyHeld(vm) ||
         input.autoEnterMode >= kAutoEnterFastText;
}

// Draws the next character (or, with none left, steps the glyph fades). Under drawLock.
void TypeNextUnit(ScriptVm& vm, std::uint32_t colour) {
  Engine& engine = vm.engine;
  MessageWindowContext& w = vm.msgWnd;
  MessageWindowState& state = engine.msgWnd;
  Typewriter& tw = state.typewriter;
  const std::string_view text = tw.pageTextBuffer;
  if (tw.textPos >= text.size()) {
    if (w.showAll == 0) {
      StepTextFades(vm);
      RequestChangedFrame(engine);
    }
    return;
  }
  const std::string_view unit = NextTextUnit(text.substr(tw.textPos));
  tw.textPos += unit.size();
  AppendBounded(state.pageText, unit, kPageTextMax);
  const FontRecord font = MessageFont(engine, vm.msgFontNo);
  ImageSurface none;
  tw.lastDrawResult = w.msgTextRenderer->DrawTextChar(TextTarget(engine, none), font, colour, false,
                                                      unit, &w.clickWaitRect, true);
  w.altTextRenderer->DrawTextChar(engine.displayManager.altTextImage, font, colour, false, unit,
                                  nullptr, true);
  w.altTextRenderer->TakeChangedRect();
  InvalidateTextChange(engine, *w.msgTextRenderer);
  const MsgWndTemplate& t = engine.config.msgWndTemplates[w.msgWndNo];
  w.clickWaitRect = {w.clickWaitRect.left + t.textX, w.clickWaitRect.top + t.textY,
                     w.clickWaitRect.right + t.textX, w.clickWaitRect.bottom + t.textY};
  if (w.showAll == 0) RequestChangedFrame(engine);
}

// The text is done: its error, if any, and the process goes on after it.
void FinishText(ScriptVm& vm) {
  Typewriter& tw = vm.engine.msgWnd.typewriter;
  InputState& input = vm.engine.input;
  StopClock(TextClock(vm));
  if (tw.lastDrawResult == text_draw::kTallerThanLine) ReportScriptErrorUtf8(vm, kLineHeightText);
  if (tw.lastDrawResult == text_draw::kDoesNotFit) ReportScriptErrorUtf8(vm, kOverflowText);
  tw.shownTextOffset = -1;
  tw.shownTextSeen = Typewriter::kNoSeen;
  if (!Skipping(vm)) {
    input.decideInput = kDecideNone;
    // A close of the window waits for the script and is not dropped with a key.
    if (!CloseRequestPending(input)) input.pendingInterrupt = 0;
  }
  tw.textFirstPass = 0;
  CurrentFrame(vm).ip = tw.textResumeOffset;
  vm.autoState = kAutoArmed;
  vm.clickRequest = 0;
  EndWait(vm);
}

// Sets the read flag of a page of the running process's Seen when its index lies inside the
// Seen's flags.
void MarkPageRead(ScriptVm& vm, std::uint32_t index) {
  const SeenFile* running = CurrentFrame(vm).seen;
  for (SeenFile& seen : vm.seenFiles) {
    if (&seen == running && index < seen.kidokuFlags.size()) seen.kidokuFlags[index] = 1;
  }
}

// The index of R's read flag, without consuming the operands; 0xFFFFFFFF when the data ends.
std::uint32_t PeekPageIndex(ScriptVm& vm) {
  const ScriptFrame& frame = CurrentFrame(vm);
  const std::span<const std::uint8_t> data = SeenData(frame.seen);
  const std::uint64_t at = std::uint64_t{frame.ip} + 2;
  if (at + 4 > data.size()) return 0xFFFFFFFF;
  return ReadLe32(data.data() + at);
}

// With the pointer over a button, a mouse decide is the button's, and so is a keyboard decide
// while the cursor came along the keyboard chain (unless skipping, auto mode or Click advance).
bool ButtonTakesInput(const ScriptVm& vm) {
  if (!vm.engine.buttons.mouseOverButton) return false;
  const bool chainCursor = !Skipping(vm) && vm.autoState != kAutoClicked &&
                           vm.hoverFromChain != 0 && vm.clickRequest == 0;
  return chainCursor || vm.engine.input.decideByMouse != 0;
}

// The player advances at R: a decide, a click, skipping, auto mode, a held decide key or the
// debug auto-advance, unless a button takes it; never while the window is minimised.
bool AdvancesAtPageEnd(ScriptVm& vm) {
  const Engine& engine = vm.engine;
  const InputState& input = engine.input;
  const bool asked = Skipping(vm) || input.decideInput != 0 || vm.clickRequest != 0 ||
                     vm.autoState == kAutoClicked || engine.msgWnd.heldDecideAdvance != 0 ||
                     (input.autoEnterMode != 0 &&
                      (engine.msgWnd.msgWndState == kMsgWndShown || engine.msgWnd.msgWndMode != 1));
  const bool buttonsTake = engine.buttons.buttonActiveCount != 0 && ButtonTakesInput(vm);
  const bool minimised = engine.mainWindow != nullptr && engine.mainWindow->IsMinimized();
  return asked && !buttonsTake && !minimised;
}

void ArmAutoMode(ScriptVm& vm) {
  if (vm.autoModeOn == 0) return;
  std::uint8_t idle = 0;
  vm.autoState.compare_exchange_strong(idle, kAutoArmed);
}

// A wait for the player: a decide and skipping wake the script, the automatic click of auto mode
// does not (its passes go on).
void WaitForPlayer(ScriptVm& vm) {
  if (vm.autoModeOn != 0) {
    WaitForNextPass(vm);
  } else {
    WaitForNextPassUntil(vm, kNoDeadline);
  }
}

void ClearDecide(InputState& input) {
  input.decideInput = kDecideNone;
  input.decideByKey = 0;
  input.decideByMouse = 0;
}

}  // namespace

void ShowMessageText(ScriptVm& vm) {
  Engine& engine = vm.engine;
  MessageWindowContext& w = vm.msgWnd;
  MessageWindowState& state = engine.msgWnd;
  Typewriter& tw = state.typewriter;
  const bool mainProc = vm.currentProc == 0;

  bool instant =
      w.newPage != 0 || w.afterPause != 0 ? Skipping(vm) : tw.instantPage != 0 || Skipping(vm);
  if (tw.textFirstPass == 0) {
    tw.textFirstPass = 1;
    vm.clickRequest = 0;
  }
  if (vm.clickRequest != 0) instant = true;
  tw.instantPage = instant ? 1 : 0;

  if (w.newPage != 0 && !instant && mainProc && w.txtChangeFade == 1) {
    bool fading = false;
    {
      const CountedLockHold hold(engine.drawLock);
      fading = StepTextChangeFade(vm);
      if (fading) {
        if (DisplayObject* o = TextObject(engine)) o->dirty = 1;
        SetFrameFlags(engine.displayManager,
                      frame_flag::kDrawPending | frame_flag::kFrameRequested);
      }
    }
    if (fading) {
      WaitFrameTaken(engine.displayManager);
      WaitForNextPass(vm);
      return;
    }
  }

  const ScriptFrame& frame = CurrentFrame(vm);
  const bool resumed = frame.seenNo == tw.shownTextSeen &&
                       std::int64_t{vm.instructionStart} == tw.shownTextOffset &&
                       w.msgTextRestart == 0;
  if (!resumed) StartText(vm, instant);

  const bool charactersLeft = tw.textPos < tw.pageTextBuffer.size();
  if (!((charactersLeft || (w.showAll == 0 && w.msgTextRenderer->HasGlyphFades())) &&
        tw.lastDrawResult == text_draw::kDrawn)) {
    FinishText(vm);
    return;
  }
  const std::uint32_t colour =
      RgbOf(w.lockColorOn != 0 && w.textColorOn != 1 ? w.lockColor : w.currentTextColor);
  {
    const CountedLockHold hold(engine.drawLock);
    do {
      if (ReadClock(TextClock(vm)) != 0 || w.showAll != 0) {
        SetClockValue(TextClock(vm), 0);
        TypeNextUnit(vm, colour);
      }
      if (ShowsRestAtOnce(vm)) {
        if (w.showAll == 0 && DecideKeyHeld(vm)) state.heldDecideAdvance = 1;
        w.showAll = 1;
        state.textFastForward = 1;
      }
    } while (w.showAll != 0 && tw.textPos < tw.pageTextBuffer.size());
  }
  if (w.showAll == 0) WaitFrameTaken(engine.displayManager);
  WaitForNextPass(vm);
}

void EndPage(ScriptVm& vm, bool waitForPlayer) {
  if (RunFadesAfterFastPage(vm)) return;
  Engine& engine = vm.engine;
  MessageWindowContext& w = vm.msgWnd;
  MessageWindowState& state = engine.msgWnd;
  Typewriter& tw = state.typewriter;
  InputState& input = engine.input;
  const bool mainProc = vm.currentProc == 0;
  std::uint8_t& firstPass = waitForPlayer ? tw.rFirstPass : tw.noWaitRFirstPass;
  if (mainProc) engine.sched.mainProcWaitOnce = true;
  if (firstPass == 0) {
    firstPass = 1;
    vm.clickRequest = 0;
  }
  if (Skipping(vm) && input.skipReadOnly && !PageFlagSet(CurrentFrame(vm).seen, PeekPageIndex(vm)))
    StopSkipping(input);
  if (waitForPlayer) {
    ArmAutoMode(vm);
    if (!AdvancesAtPageEnd(vm)) {
      SetClickWaitIndicator(vm, IndicatorMode::Show);
      SetKoeRepeatIndicator(vm,
                            vm.koeRepeatFile.empty() ? IndicatorMode::Hide : IndicatorMode::Show);
      w.msgWaitKind = kMsgWaitPageEnd;
      WaitForPlayer(vm);
      return;
    }
  }

  FetchRawU16(vm);
  state.heldDecideAdvance = 0;
  MarkPageRead(vm, FetchRawU32(vm));
  if (vm.koeStopOnPageEnd != 0)
    StopChannel(engine.audioManager, engine.config.systemConfig.koeChannel, false);
  SetClickWaitIndicator(vm, IndicatorMode::Hide);
  vm.autoState = 0;
  w.newPage = 1;
  w.nameKind = kNoName;
  w.speakerColor = w.baseTextColor;
  if (w.textColorOn == 0) w.currentTextColor = w.baseTextColor;
  if (!Skipping(vm)) ClearDecide(input);
  w.msgWaitKind = kMsgWaitNone;
  vm.clickRequest = 0;
  firstPass = 0;
  EndWait(vm);
  vm.koeRepeatChar = 0;
  vm.koeRepeatFile.clear();
  if (engine.debug.debugMode) {
    engine.debug.sounds.SetCurrentVoice(-1, {});
    engine.debug.sounds.ClearPlayed();
  }
  SetKoeRepeatIndicator(vm, IndicatorMode::Hide);
}

void PauseInPage(ScriptVm& vm) {
  if (RunFadesAfterFastPage(vm)) return;
  MessageWindowContext& w = vm.msgWnd;
  Typewriter& tw = vm.engine.msgWnd.typewriter;
  InputState& input = vm.engine.input;
  if (tw.pauseFirstPass == 0) {
    tw.pauseFirstPass = 1;
    vm.clickRequest = 0;
  }
  ArmAutoMode(vm);
  const bool advances = (Skipping(vm) || input.decideInput != 0 || vm.clickRequest != 0 ||
                         vm.autoState == kAutoClicked || input.autoEnterMode != 0) &&
                        !ButtonTakesInput(vm);
  if (!advances) {
    SetClickWaitIndicator(vm, IndicatorMode::Show);
    w.msgWaitKind = kMsgWaitPause;
    WaitForPlayer(vm);
    return;
  }
  vm.autoState = 0;
  w.afterPause = 1;
  SetClickWaitIndicator(vm, IndicatorMode::Hide);
  w.msgWaitKind = kMsgWaitNone;
  vm.clickRequest = 0;
  if (!Skipping(vm)) ClearDecide(input);
  w.showAll = 0;
  tw.pauseFirstPass = 0;
  w.showRestRequest = 0;
  EndWait(vm);
}

}  // namespace ruvo
