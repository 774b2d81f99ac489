// The message-window commands: the speaker name, the pages of text and their waits, the window's
// visibility, templates, fonts, colours, speeds and fades. The typewriter and the page waits are
// in script/message_window_text.cpp, the templates in script/message_window.cpp.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "platform/codepage.h"
#include "script/backlog.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/font_slots.h"
#include "script/message_window.h"
#include "script/message_window_name.h"
#include "script/message_window_text.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kInsStrErrorText = "「SetInsStrNo()」でエラー";
constexpr const char* kNoFontText = "%s(%d)：フォント番号が範囲外です";
// The name can be at most this long, as the operand buffers are.
constexpr std::size_t kNameCapacity = 260;

// Fetches three operands in the order red, green, blue, whatever the order of the fields. Each
// keeps its low byte only: 256 becomes 0 and -1 becomes 255.
BgrColor FetchColour(ScriptVm& vm) {
  BgrColor c;
  c.red = static_cast<std::uint8_t>(FetchInt(vm));
  c.green = static_cast<std::uint8_t>(FetchInt(vm));
  c.blue = static_cast<std::uint8_t>(FetchInt(vm));
  return c;
}

// Tests a flag operand as a byte: 256 counts as off, while 257 and -1 count as on.
bool LowByteSet(std::int32_t value) { return (value & 0xFF) != 0; }

// The command name is copied to a std::string because %s needs terminated text. A message longer
// than the buffer is cut at 127 bytes.
void ReportNoFont(ScriptVm& vm, std::int32_t slot) {
  char text[128];
  std::snprintf(text, sizeof text, kNoFontText, std::string(vm.commandName).c_str(), slot);
  ReportScriptErrorUtf8(vm, text);
}

void MsgWndName(ScriptVm& vm) {
  // Recorded before the name is expanded, so the backlog gets the instruction position as it
  // stands on entry.
  RecordBacklogName(vm, CurrentFrame(vm).ip);
  char name[kNameCapacity];
  const std::size_t length = ExpandCodeText(vm, name, sizeof name);
  const std::string_view text(name, length);
  // The match sees the whole expanded name; only the stored speaker name below is shortened.
  MatchSpeakerName(vm, text);
  NameDrawError error = NameDrawError::None;
  {
    // The stored name and its drawing change under one hold of the draw lock. The error is carried
    // out of the block, so that it is reported after this hold has ended.
    const CountedLockHold hold(vm.engine.drawLock);
    std::string& speaker = vm.engine.msgWnd.speakerName;
    // Cut at a character boundary, so that a multi-byte character at the limit is dropped whole
    // instead of being split.
    speaker.assign(text.substr(0, platform::PrefixAtCharBoundary(text, kSpeakerNameMax)));
    error = DrawSpeakerName(vm, NameSide::BackOrFront, PlateWidening::UnlessFixed);
  }
  ReportNameDrawError(vm, error);
}

void MsgWndText(ScriptVm& vm) { ShowMessageText(vm); }
// R and NoWaitR both end the page through EndPage and differ only in the flag they pass.
void PageEnd(ScriptVm& vm) { EndPage(vm, true); }
void NoWaitR(ScriptVm& vm) { EndPage(vm, false); }
void Pause(ScriptVm& vm) { PauseInPage(vm); }

// Ties a numbered slot to a string variable. The slot keeps which variable it is, not its text.
void SetInsStrNo(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  VarRef ref;
  const InsStrRefClass kind = FetchInsStrRef(vm, ref);
  // Both operands have been fetched by now, so a rejected call has still consumed them. The slot
  // is left as it was when the number is out of range or the reference is not a string variable.
  if (kind != InsStrRefClass::StrVar || n < 0 || n >= static_cast<std::int32_t>(kInsStrSlotCount)) {
    ReportScriptErrorUtf8(vm, kInsStrErrorText);
    return;
  }
  InsStrSlot& slot = vm.insStrSlots[static_cast<std::size_t>(n)];
  // The kind is the distance of the array from SI in the VarArray enum: SI itself gives 0 and the
  // enumerator one above it gives 1. Reordering that enum would change the stored numbers.
  slot.kind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ref.array) -
                                        static_cast<std::uint8_t>(VarArray::SI));
  slot.index = static_cast<std::int32_t>(ref.index);
}

// Both text renderers move down together, because TxtShadow may exchange them in the middle of a
// page and the text has to go on at the same line.
void NewLine(ScriptVm& vm) {
  const CountedLockHold hold(vm.engine.drawLock);
  vm.msgWnd.msgTextRenderer->AdvanceTextLine();
  vm.msgWnd.altTextRenderer->AdvanceTextLine();
}

void SetMsgWndMode(ScriptVm& vm) {
  const std::int32_t mode = FetchInt(vm);
  // 0 and 2 are kept, and every other value, such as 3 or -1, becomes 1.
  vm.engine.msgWnd.msgWndMode = mode == 0 ? 0 : mode == 2 ? 2 : 1;
  ApplyMessageWindowVisibility(vm);
}

void MsgWndShow(ScriptVm& vm) {
  const auto n = static_cast<std::uint8_t>(FetchInt(vm));
  MessageWindowState& w = vm.engine.msgWnd;
  // In mode 0 the window state is always the shown one and the operand is fetched but ignored.
  // Otherwise the operand's low byte is capped at kMsgWndShown, so -1 becomes 255 and then the
  // cap, while 256 becomes 0.
  w.msgWndState = w.msgWndMode == 0 ? kMsgWndShown : std::min<std::uint8_t>(n, kMsgWndShown);
  ApplyMessageWindowVisibility(vm);
}

void MsgWndObjShow(ScriptVm& vm) {
  // The whole operand is tested here, not its low byte, so 256 shows the name plate.
  vm.engine.msgWnd.namePlateShown = FetchInt(vm) != 0;
  ApplyMessageWindowVisibility(vm);
}

void SelectMsgWndCommand(ScriptVm& vm) { SelectMsgWnd(vm, FetchInt(vm)); }
void SelectSelWndCommand(ScriptVm& vm) { SelectSelWnd(vm, FetchInt(vm)); }

void SetFontNoCommand(ScriptVm& vm) {
  const std::int32_t slot = FetchInt(vm);
  // The range of the slot is left to SetFontNo; its false return is what leads to the error text.
  if (!SetFontNo(vm, slot)) ReportNoFont(vm, slot);
}

void SetFontTypeFaceCommand(ScriptVm& vm) {
  StrBuffer face;
  FetchStr(vm, face);
  SetFontTypeFace(vm, BufferText(face));
}

// The line height lives in three places: the process's own value and the two renderers. They are
// set together, so that exchanging the renderers does not change the line spacing.
void SetMessageLineHeight(ScriptVm& vm, std::uint16_t height) {
  vm.msgLineHeight = height;
  vm.msgWnd.msgTextRenderer->SetTextLineHeight(height);
  vm.msgWnd.altTextRenderer->SetTextLineHeight(height);
}

void SetKaigyouToFont(ScriptVm& vm) {
  const std::int32_t slot = FetchInt(vm);
  // The slot indexes the configuration's font table directly below, so it has to be checked first.
  if (slot < 0 || slot >= static_cast<std::int32_t>(kFontSlotCount)) {
    ReportNoFont(vm, slot);
    return;
  }
  // Only the height is taken from the slot; the current font is not selected anew.
  SetMessageLineHeight(
      vm, static_cast<std::uint16_t>(vm.engine.config.systemConfig.fontSlots[slot].height));
}

void SetKaigyouToPixel(ScriptVm& vm) {
  // The pixel height keeps its low 16 bits: -1 becomes 65535.
  SetMessageLineHeight(vm, static_cast<std::uint16_t>(FetchInt(vm)));
}

void SetTextSpeed(ScriptVm& vm) { vm.msgWnd.textSpeed = static_cast<std::uint32_t>(FetchInt(vm)); }
void TxtDefaultColor(ScriptVm& vm) { vm.msgWnd.baseTextColor = FetchColour(vm); }

void TxtColorLock(ScriptVm& vm) {
  const std::int32_t r = FetchInt(vm);
  const std::int32_t g = FetchInt(vm);
  const std::int32_t b = FetchInt(vm);
  MessageWindowContext& w = vm.msgWnd;
  // A component of 256 or more, in any of the three, switches the lock off and leaves the stored
  // colour as it was. A negative one passes the test and is stored as its low byte: (-1, 0, 0)
  // locks to red 255.
  if (r < 256 && g < 256 && b < 256) {
    // The braces fill the fields in their declared order, which has blue first and red last.
    w.lockColor = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                   static_cast<std::uint8_t>(r)};
    w.lockColorOn = 1;
  } else {
    w.lockColorOn = 0;
  }
}

void TxtColorOn(ScriptVm& vm) {
  vm.msgWnd.currentTextColor = FetchColour(vm);
  vm.msgWnd.textColorOn = 1;
}

void TxtColorOff(ScriptVm& vm) {
  vm.msgWnd.textColorOn = 0;
  // Falls back to the speaker's colour, not to the one set by TxtDefaultColor.
  vm.msgWnd.currentTextColor = vm.msgWnd.speakerColor;
}

// Fills a colour object's picture over its srcRect; both states, so that a template selected
// before the next Disp gets the colour too.
void Recolour(DisplayObject* o, BgrColor colour, std::uint8_t alpha) {
  // A system object that is not there is skipped, so callers can hand over a lookup's result
  // unchecked.
  if (o == nullptr) return;
  for (ObjState* s : {&o->front, &o->back}) {
    if (!HoldsPicture(*s)) continue;
    FillSurfaceRect(*s->image, s->srcRect, RgbOf(colour));
    s->alpha = alpha;
  }
  o->dirty = 1;
}

void MsgWndBgColor(ScriptVm& vm) {
  MessageWindowContext& w = vm.msgWnd;
  // The colour and alpha are stored in the window context as well as painted below. All four
  // operands are fetched before the draw lock is taken.
  w.bgColor = FetchColour(vm);
  w.bgAlpha = static_cast<std::uint8_t>(FetchInt(vm));
  Engine& engine = vm.engine;
  const MsgWndTemplate& t = engine.config.msgWndTemplates[w.msgWndNo];
  const SelWndTemplate& sel = engine.config.selWndTemplates[w.selWndNo];
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  const CountedLockHold hold(engine.drawLock);
  MarkDrawingPending(engine.displayManager);
  // Each background is painted only when the selected template has one.
  if (t.hasBackground != 0)
    Recolour(SystemObject(engine, objects.background), w.bgColor, w.bgAlpha);
  if (t.hasNameBackground != 0)
    Recolour(SystemObject(engine, objects.nameBackground), w.bgColor, w.bgAlpha);
  if (sel.hasRect != 0) {
    // The choices' rectangles lie four object numbers apart: with a first choice of 100 and three
    // choices, objects 100, 104 and 108 are painted.
    for (int k = 0; k < w.maxSelCount; ++k)
      Recolour(SystemObject(engine, objects.firstChoice + 4 * k), w.bgColor, w.bgAlpha);
  }
}

// Recolours the frame and the name plate. Unlike MsgWndBgColor it stores no colour in the window
// context and fills the back state only.
void MsgWndFrameReColor(ScriptVm& vm) {
  const BgrColor colour = FetchColour(vm);
  const auto alpha = static_cast<std::uint8_t>(FetchInt(vm));
  Engine& engine = vm.engine;
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  const CountedLockHold hold(engine.drawLock);
  MarkDrawingPending(engine.displayManager);
  for (const int n : {objects.frame, objects.plate}) {
    DisplayObject* o = SystemObject(engine, n);
    if (o == nullptr) continue;
    // The move comes before the test, because the fill goes to the back state; an object whose
    // back still holds no picture is left unpainted.
    MoveFrontToBack(engine.displayManager, n);
    if (!HoldsPicture(o->back)) continue;
    FillSurfaceRect(*o->back.image, o->back.srcRect, RgbOf(colour));
    o->back.alpha = alpha;
    o->back.imageLink = kOwnChangedPicture;
    o->dirty = 1;
  }
}

// Empties the name and the page in one hold of the draw lock, so that code taking the same lock
// does not meet a cleared name beside the old page text.
void MsgTxtClear(ScriptVm& vm) {
  Engine& engine = vm.engine;
  MessageWindowContext& w = vm.msgWnd;
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  const CountedLockHold hold(engine.drawLock);
  engine.msgWnd.speakerName.clear();
  for (const int n : {objects.nameText, objects.plate, objects.nameBackground}) {
    DisplayObject* o = SystemObject(engine, n);
    // The name background is passed over when its front holds no picture; the name text and the
    // plate are asked to hide in any case.
    if (o == nullptr || (n == objects.nameBackground && !HoldsPicture(o->front))) continue;
    o->visibleRequested = 0;
    o->dirty = 1;
  }
  w.nameKind = kNoName;
  engine.msgWnd.nameActive = false;
  engine.msgWnd.pageText.clear();
  if (DisplayObject* o = SystemObject(engine, objects.text)) {
    // The text renderer is pointed at the back's picture, so the back is set up from the front
    // first. A back without a picture gives the renderer a null canvas.
    CloneObjState(o->back, o->front);
    w.msgTextRenderer->ResetTextCanvas(HoldsPicture(o->back) ? o->back.image : nullptr);
    o->dirty = 1;
  }
  // The alternate renderer is reset along with the main one, since TxtShadow can make it the one
  // in use.
  w.altTextRenderer->ResetTextCanvas(&engine.displayManager.altTextImage);
  engine.msgWnd.textFastForward = 0;
  MarkDrawingPending(engine.displayManager);
}

void SetTxtChengeFade(ScriptVm& vm) { vm.msgWnd.txtChangeFade = LowByteSet(FetchInt(vm)) ? 1 : 0; }
void SetTxtPutFade(ScriptVm& vm) { vm.msgWnd.txtPutFade = LowByteSet(FetchInt(vm)) ? 1 : 0; }
void TxtKidokuSpeed(ScriptVm& vm) {
  // A number, not a flag, cut to its low byte: 300 becomes 44.
  vm.msgWnd.txtKidokuSpeed = static_cast<std::uint8_t>(FetchInt(vm));
}

// Exchanges an alternate picture with the picture the object owns (the back's when it holds one).
void ExchangeWithAlternate(DisplayObject* o, ImageSurface& alternate) {
  // An alternate that is not loaded is never exchanged, as the object would lose its picture to an
  // empty one.
  if (o == nullptr || !IsLoaded(alternate)) return;
  ObjState& s = HoldsPicture(o->back) ? o->back : o->front;
  // A state that shows a picture other than the one it owns is left alone, since exchanging the
  // owned one would not change what it shows.
  if (s.ownedImage == nullptr || s.image != s.ownedImage.get()) return;
  // The two surfaces trade contents while the owned pointer stays the same, so the state's image
  // pointer remains valid.
  std::swap(*s.ownedImage, alternate);
}

void TxtShadow(ScriptVm& vm) {
  const auto on = static_cast<std::uint8_t>(FetchInt(vm));
  MessageWindowContext& w = vm.msgWnd;
  // The rest of the command is a plain exchange, so repeating it would undo it; a request for the
  // state already in force has to stop here.
  if (on == (w.msgTextRenderer->ShadowOn() ? 1 : 0)) return;
  Engine& engine = vm.engine;
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  {
    const CountedLockHold hold(engine.drawLock);
    ExchangeWithAlternate(SystemObject(engine, objects.nameText),
                          engine.displayManager.altNameImage);
    ExchangeWithAlternate(SystemObject(engine, objects.text), engine.displayManager.altTextImage);
    RequestObjectFrame(engine, objects.nameText);
    RequestObjectFrame(engine, objects.text);
  }
  // The wait stands outside the block above, so the draw lock taken there is not held while
  // waiting for the frame.
  WaitFrameTaken(engine.displayManager);
  // The renderers change places only after the frame with the exchanged pictures has been waited
  // for. From then on the main pointers lead to the other pair, whose ShadowOn answers the early
  // return of the next call.
  std::swap(w.msgTextRenderer, w.altTextRenderer);
  std::swap(w.msgNameRenderer, w.altNameRenderer);
}

void CheckMsgWait(ScriptVm& vm) { FetchIntRef(vm) = vm.msgWnd.msgWaitKind; }
// Only leaves a request in the process's state and returns at once.
void Click(ScriptVm& vm) { vm.clickRequest = 1; }
void CheckMsgWndShow(ScriptVm& vm) { FetchIntRef(vm) = vm.engine.msgWnd.msgWndState; }

}  // namespace

void RegisterMessageWindowCommands(CommandRegistry& r) {
  // Some script names are single letters: R ends the page and D starts a new line. The script
  // names must keep their spelling, letter case and "Chenge" included, while the C++ names are
  // free to change.
  r.Family(CommandFamily::MessageWindow, {{"MSGWNDNAME", MsgWndName},
                                          {"MSGWNDTEXT", MsgWndText},
                                          {"SetInsStrNo", SetInsStrNo},
                                          {"R", PageEnd},
                                          {"D", NewLine},
                                          {"PAUSE", Pause},
                                          {"SetMsgWndMode", SetMsgWndMode},
                                          {"MsgWndShow", MsgWndShow},
                                          {"MsgWndObjShow", MsgWndObjShow},
                                          {"SelectMsgWnd", SelectMsgWndCommand},
                                          {"SelectSelWnd", SelectSelWndCommand},
                                          {"SetFontNo", SetFontNoCommand},
                                          {"SetFontTypeFace", SetFontTypeFaceCommand},
                                          {"SetKaigyouToFont", SetKaigyouToFont},
                                          {"SetKaigyouToPixel", SetKaigyouToPixel},
                                          {"SetTextSpeed", SetTextSpeed},
                                          {"TxtDefaultColor", TxtDefaultColor},
                                          {"TxtColorLock", TxtColorLock},
                                          {"TxtColorON", TxtColorOn},
                                          {"TxtColorOFF", TxtColorOff},
                                          {"MsgWndBgColor", MsgWndBgColor},
                                          {"MsgTxtClear", MsgTxtClear},
                                          {"SetTxtChengeFade", SetTxtChengeFade},
                                          {"SetTxtPutFade", SetTxtPutFade},
                                          {"TxtShadow", TxtShadow},
                                          {"MsgWndFrameReColor", MsgWndFrameReColor},
                                          {"TxtKidokuSpeed", TxtKidokuSpeed},
                                          {"CheckMsgWait", CheckMsgWait},
                                          {"Click", Click},
                                          {"CheckMsgWndShow", CheckMsgWndShow},
                                          {"NoWaitR", NoWaitR}});
}

}  // namespace ruvo
