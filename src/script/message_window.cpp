/*
 * Builds the display objects of the message window and of the choice items from numbered
 * templates, and decides which of them show. Template pictures are loaded once into slots of the
 * engine, and the objects get pictures of their own, so drawing into an object leaves the template
 * as it was. Start-up builds on the front states, while a later window selection builds on the
 * back states and marks drawing as pending. Object numbers are offsets into object range 1, and
 * changes to objects are made under drawLock. Errors gathered under that lock are reported after
 * it is released.
 */
#include "script/message_window.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "platform/codepage.h"
#include "script/cg_folder_picture.h"
#include "script/choices.h"
#include "script/engine.h"
#include "script/indicators.h"
#include "script/message_window_name.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

// What start-up says of a template picture that cannot be loaded: the window frame, the name
// plate, the four choice frames.
constexpr const char* kFrameLoadFailed = "メッセージウインドウ枠画像の読み込みに失敗しました";
constexpr const char* kPlateLoadFailed = "メッセージウインドウ名前枠画像の読み込みに失敗しました";
// The order is that of frameImage: the normal and the selected frame, then the same two for
// choices already read.
constexpr const char* kSelFrameLoadFailed[kSelFrameCount] = {
    "選択肢枠画像の読み込みに失敗しました", "選択肢選択中枠画像の読み込みに失敗しました",
    "選択肢枠画像(既読)の読み込みに失敗しました",
    "選択肢選択中枠画像(既読)の読み込みに失敗しました"};
constexpr const char* kNoTemplateText = "%s(%d)：ウインドウテンプレート番号が範囲外です";

// A blank template picture: of the blank size with a transparent mask, or (the window frame) an
// empty picture without a mask.
struct BlankPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool withMask = true;
};

// Negative lengths become 0 before the conversion; -1 would otherwise turn into a width of
// 4294967295.
std::uint32_t Side(int length) { return static_cast<std::uint32_t>(std::max(length, 0)); }

// Loads a template picture slot unless it holds one: the named file of the image folder, or the
// blank picture for an empty name. True when the slot holds a picture afterwards; a slot that
// could not be loaded is tried again next time.
bool LoadTemplatePicture(Engine& engine, ImageSurface& slot, std::string_view file,
                         const BlankPicture& blank) {
  // A loaded slot returns at once, whatever the file name says, so a caller that wants a fresh
  // picture must release the slot first.
  if (IsLoaded(slot)) return true;
  if (!file.empty()) return LoadCgFolderPicture(engine, file, slot);
  return CreatePackedSurface(slot, blank.width, blank.height, blank.withMask);
}

std::unique_ptr<ImageSurface> NewPicture(std::uint32_t width, std::uint32_t height, bool withMask) {
  auto picture = std::make_unique<ImageSurface>();
  // Null stands for a failed creation; PlacePicture accepts it and leaves the state alone.
  if (!CreatePackedSurface(*picture, width, height, withMask)) return nullptr;
  return picture;
}

std::unique_ptr<ImageSurface> CopyOf(const ImageSurface& source) {
  auto picture = std::make_unique<ImageSurface>();
  // The state takes ownership of its picture, so it gets a clone and the template's slot stays
  // loaded for the next selection. A failed clone shows as a picture that is not loaded.
  CloneSurface(*picture, source);
  if (!IsLoaded(*picture)) return nullptr;
  return picture;
}

Rect SizedAt(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// Gives the state its own changed picture shown 1:1 at (x, y); none leaves it without one.
void PlacePicture(ObjState& state, std::unique_ptr<ImageSurface> picture, int x, int y) {
  if (picture == nullptr) return;
  // The size is read before the picture is moved into the state. Both rectangles then have that
  // size, which gives the 1:1 scale.
  const int width = StoredWidth(*picture);
  const int height = StoredHeight(*picture);
  SetOwnedImage(state, std::move(picture));
  state.imageLink = kOwnChangedPicture;
  state.srcRect = {0, 0, width, height};
  state.destRect = SizedAt(x, y, width, height);
}

// A plain colour picture without a mask, at (x, y).
void PlaceColourPicture(ObjState& state, std::uint32_t width, std::uint32_t height, int x, int y,
                        BgrColor colour, std::uint8_t alpha) {
  std::unique_ptr<ImageSurface> picture = NewPicture(width, height, false);
  if (picture == nullptr) return;
  FillSurfaceRect(*picture, {0, 0, StoredWidth(*picture), StoredHeight(*picture)}, RgbOf(colour));
  PlacePicture(state, std::move(picture), x, y);
  state.alpha = alpha;
}

void HideNow(DisplayObject& o) {
  // All three visibility fields change together, so the object switches at once.
  // ApplyMessageWindowVisibility, by contrast, changes only the requested one.
  o.visibleNow = o.visibleRequested = o.visibleBefore = 0;
  o.dirty = 1;
}

void ShowNow(DisplayObject& o) {
  o.visibleNow = o.visibleRequested = o.visibleBefore = 1;
  o.dirty = 1;
}

// What failed while drawLock was held, kept so that start-up can report it after the lock is
// released.
struct TemplateLoadErrors {
  bool frame = false;
  bool plate = false;
};

// The six window objects from the template, on the front states (start-up) or the back states
// (SelectMsgWnd). Under drawLock.
TemplateLoadErrors BuildMessageWindowObjects(ScriptVm& vm, bool onFront) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  const MsgWndTemplate& t = engine.config.msgWndTemplates[vm.msgWnd.msgWndNo];
  MsgWndTemplatePictures& pictures = engine.msgWnd.msgWndPictures[vm.msgWnd.msgWndNo];
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  // Picks the state to build on. The frame and the two colour backgrounds clear both states first;
  // the text, plate and name objects clear only the picked one, so a selection during the game
  // leaves their front states untouched.
  const auto side = [onFront](DisplayObject& o) -> ObjState& { return onFront ? o.front : o.back; };
  TemplateLoadErrors errors;

  errors.frame =
      !LoadTemplatePicture(engine, pictures.frameImage, FieldText(t.frameFile), {0, 0, false});
  // An object number outside the array gives null here, and that object is simply left out.
  if (DisplayObject* o = SystemObject(engine, objects.frame)) {
    o->dirty = 1;
    ClearObjState(o->front);
    ClearObjState(o->back);
    if (!errors.frame) {
      ObjState& s = side(*o);
      const bool empty =
          StoredWidth(pictures.frameImage) == 0 && StoredHeight(pictures.frameImage) == 0;
      PlacePicture(s, CopyOf(pictures.frameImage), t.frameX, t.frameY);
      // For an empty frame PlacePicture would leave an empty rectangle at (frameX, frameY); both
      // rectangles are zeroed instead.
      if (empty) s.srcRect = s.destRect = {};
    }
  }

  if (DisplayObject* o = SystemObject(engine, objects.background)) {
    o->dirty = 1;
    ClearObjState(o->front);
    ClearObjState(o->back);
    // Without a background both states stay cleared. The size and place come from the template,
    // but the colour and alpha are the window's current ones.
    if (t.hasBackground != 0) {
      PlaceColourPicture(side(*o), t.bgWidth, t.bgHeight, t.bgX, t.bgY, vm.msgWnd.bgColor,
                         vm.msgWnd.bgAlpha);
    }
  }

  // The alternative text picture has the size of the template's text area, so it is made anew
  // together with the text object's picture. The name text below is handled the same way.
  ReleaseSurface(m.altTextImage);
  CreatePackedSurface(m.altTextImage, Side(t.textWidth), Side(t.textHeight), true);
  if (DisplayObject* o = SystemObject(engine, objects.text)) {
    o->dirty = 1;
    ClearObjState(side(*o));
    PlacePicture(side(*o), NewPicture(Side(t.textWidth), Side(t.textHeight), true), t.textX,
                 t.textY);
  }

  // A blank plate is made again at every selection.
  const bool plateFile = !FieldText(t.plateFile).empty();
  // Without this release LoadTemplatePicture would keep the blank plate it finds, even one of
  // another size. A plate that comes from a file stays loaded.
  if (!plateFile) ReleaseSurface(pictures.plateImage);
  errors.plate = !LoadTemplatePicture(engine, pictures.plateImage, FieldText(t.plateFile),
                                      {t.plateBaseWidth, t.plateBaseHeight, true});
  if (DisplayObject* o = SystemObject(engine, objects.plate)) {
    o->dirty = 1;
    ObjState& s = side(*o);
    ClearObjState(s);
    if (!errors.plate) {
      const int width = StoredWidth(pictures.plateImage);
      const int height = StoredHeight(pictures.plateImage);
      // The object's picture starts blank and takes only its height from the plate; its width is
      // plateObjectWidth. The rectangles then cover just the plate: one of 200 by 40 at (30, 500)
      // gets the source 0, 0, 200, 40 and the destination 30, 500, 230, 540, and any further width
      // stays out of view.
      PlacePicture(s, NewPicture(t.plateObjectWidth, Side(height), true), t.plateX, t.plateY);
      s.srcRect = {0, 0, width, height};
      s.destRect = SizedAt(t.plateX, t.plateY, width, height);
    }
  }

  if (DisplayObject* o = SystemObject(engine, objects.nameBackground)) {
    o->dirty = 1;
    ClearObjState(o->front);
    ClearObjState(o->back);
    if (t.hasNameBackground != 0) {
      // The name background shares the window's colour and alpha, and is as wide as the plate
      // object's picture, not as the plate itself.
      PlaceColourPicture(side(*o), t.plateObjectWidth, t.plateBaseHeight, t.nameBgX, t.nameBgY,
                         vm.msgWnd.bgColor, vm.msgWnd.bgAlpha);
    }
  }

  ReleaseSurface(m.altNameImage);
  CreatePackedSurface(m.altNameImage, Side(t.nameWidth), Side(t.nameHeight), true);
  if (DisplayObject* o = SystemObject(engine, objects.nameText)) {
    o->dirty = 1;
    ClearObjState(side(*o));
    PlacePicture(side(*o), NewPicture(Side(t.nameWidth), Side(t.nameHeight), true), t.nameX,
                 t.nameY);
  }
  return errors;
}

// The four objects of every choice item from the choice template, on their front states; the
// pictures stay empty until a choice is shown. Under drawLock. Returns which frame pictures could
// not be loaded.
std::array<bool, kSelFrameCount> BuildChoiceObjects(ScriptVm& vm) {
  Engine& engine = vm.engine;
  const SelWndTemplate& t = engine.config.selWndTemplates[vm.msgWnd.selWndNo];
  SelWndTemplatePictures& pictures = engine.msgWnd.selWndPictures[vm.msgWnd.selWndNo];
  std::array<bool, kSelFrameCount> failed{};
  for (std::size_t i = 0; i < kSelFrameCount; ++i) {
    // A failure is only noted, and the objects are still built, so every item gets its place
    // whatever pictures are there.
    failed[i] = !LoadTemplatePicture(engine, pictures.frameImage[i], FieldText(t.frameFile[i]),
                                     {t.blankFrameWidth, t.blankFrameHeight, true});
  }
  const int first = MessageWindowObjectNumbers(engine).firstChoice;
  // Clears and hides one object on its front state and gives it the picture, if there is one. It
  // returns the state for further changes, or null for a number outside the array.
  const auto prepare = [&](int n, std::unique_ptr<ImageSurface> picture) -> ObjState* {
    DisplayObject* o = SystemObject(engine, n);
    if (o == nullptr) return nullptr;
    ClearObjState(o->front);
    o->visibleNow = o->visibleRequested = o->visibleBefore = 0;
    o->dirty = 1;
    PlacePicture(o->front, std::move(picture), 0, 0);
    return &o->front;
  };
  // Limits the visible part to the frame's own size, since the picture behind it is itemWidth
  // wide. A state whose picture could not be made is left alone.
  const auto frameSized = [](ObjState* s, const ImageSurface& frame) {
    if (s == nullptr || !HoldsPicture(*s)) return;
    s->srcRect = s->destRect = {0, 0, StoredWidth(frame), StoredHeight(frame)};
  };
  for (int k = 0; k < vm.msgWnd.maxSelCount; ++k) {
    // Each item takes four objects in a row: the colour rectangle, the normal frame, the text and
    // the selected frame. With the first choice object at 100, item 2 uses 108 to 111.
    const int item = first + 4 * k;
    if (ObjState* rect = prepare(item, nullptr); rect != nullptr && t.hasRect != 0) {
      PlaceColourPicture(*rect, t.itemWidth, t.blankFrameHeight, 0, 0, vm.msgWnd.bgColor,
                         vm.msgWnd.bgAlpha);
    }
    // Heights come from the normal frame here and from the selected frame for the fourth object.
    // The frames for choices already read are loaded above but set no size.
    frameSized(prepare(item + 1,
                       NewPicture(t.itemWidth, Side(StoredHeight(pictures.frameImage[0])), true)),
               pictures.frameImage[0]);
    prepare(item + 2, NewPicture(Side(t.textWidth), Side(t.textHeight), true));
    frameSized(prepare(item + 3,
                       NewPicture(t.itemWidth, Side(StoredHeight(pictures.frameImage[1])), true)),
               pictures.frameImage[1]);
  }
  // The text canvas follows the template's text area, while the line height set before is kept.
  vm.msgWnd.selRenderer.SetupTextCanvas(t.textWidth, t.textHeight,
                                        vm.msgWnd.selRenderer.LineHeight(), true);
  // The item pictures have just been replaced by blank ones, so no choice counts as set up any
  // more.
  vm.msgWnd.selCount = 0;
  return failed;
}

// The low byte of a template number, or none (after a script error) past the templates.
std::optional<std::uint16_t> TemplateNumber(ScriptVm& vm, std::int32_t n) {
  // Only the low byte counts, for the range check and the report alike: 258 selects template 2,
  // and -1 is checked as 255.
  const auto number = static_cast<std::uint16_t>(n & 0xFF);
  if (number < kWindowTemplateCount) return number;
  char text[128];
  std::snprintf(text, sizeof text, kNoTemplateText, std::string(vm.commandName).c_str(), number);
  ReportScriptErrorUtf8(vm, text);
  return std::nullopt;
}

// The name, plate and name-background objects of the current template, shown or hidden at once.
void ShowNameObjectsNow(Engine& engine, bool shown) {
  for (const int n : NameObjectNumbers(engine)) {
    DisplayObject* o = SystemObject(engine, n);
    // Objects with no picture on either side are passed over; there is nothing to show or hide.
    if (o == nullptr || (!HoldsPicture(o->front) && !HoldsPicture(o->back))) continue;
    if (shown) {
      ShowNow(*o);
    } else {
      HideNow(*o);
    }
  }
  // StaysHiddenWithMessageWindow reads this flag, so a later change of the window's visibility
  // keeps the name objects as set here.
  engine.msgWnd.nameActive = shown;
}

}  // namespace

MessageWindowObjects MessageWindowObjectNumbers(const Engine& engine) {
  const DisplayManager& m = engine.displayManager;
  const SysObjNumbers& s = engine.config.systemConfig.sysObjNumbers;
  const int first = m.objRanges[1].first;
  const auto number = [&](std::uint16_t offset) {
    const int n = first + offset;
    // An offset that leads outside the object array gives -1, which SystemObject answers with
    // null. With the range starting at 200, offset 5 gives 205, or -1 if there are only 204
    // objects.
    return n >= 0 && n < m.objCount ? n : -1;
  };
  MessageWindowObjects objects;
  objects.background = number(s.msgWndBgObj);
  objects.frame = number(s.msgWndFrameObj);
  objects.text = number(s.msgTextObj);
  objects.nameBackground = number(s.nameBgObj);
  objects.plate = number(s.nameFrameObj);
  objects.nameText = number(s.nameTextObj);
  // The two choice bounds are not checked here; SystemObject checks each number taken from them
  // when the object is fetched.
  objects.firstChoice = first + s.selFirstObj;
  objects.choiceEnd = first + s.selEndObj;
  return objects;
}

std::array<int, 3> NameObjectNumbers(const Engine& engine) {
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  // Entries may be -1, so callers must be ready for a missing object.
  return {objects.nameText, objects.plate, objects.nameBackground};
}

void MarkDrawingPending(DisplayManager& m) {
  SetFrameFlags(m, frame_flag::kDrawPending);
  // Withdraws a frame request, where RequestObjectFrame sets both flags.
  ClearFrameFlags(m, frame_flag::kFrameRequested);
  m.frame.drawChangePending = 1;
}

DisplayObject* SystemObject(Engine& engine, int objectNo) {
  DisplayManager& m = engine.displayManager;
  // The array is also tested for null, so a call made before the objects exist gets null as well.
  if (objectNo < 0 || objectNo >= m.objCount || m.objArray == nullptr) return nullptr;
  return &m.objArray[objectNo];
}

FontRecord MessageFont(const Engine& engine, std::uint16_t slotNo) {
  return SlotFontRecord(engine.fontManager, engine.config.systemConfig.fontSlots, slotNo);
}

void RequestObjectFrame(Engine& engine, int n) {
  DisplayManager& m = engine.displayManager;
  if (DisplayObject* o = SystemObject(engine, n)) o->dirty = 1;
  // The flags and the frame clock are set even when the number names no object.
  SetFrameFlags(m, frame_flag::kDrawPending | frame_flag::kFrameRequested);
  SetClockValue(m.frameClock, 1000);
}

void SetUpMessageWindowObjects(ScriptVm& vm) {
  Engine& engine = vm.engine;
  const SystemConfig& config = engine.config.systemConfig;
  // Loaded slots are never reloaded by LoadTemplatePicture, so they are emptied first to make
  // start-up read the pictures again.
  for (MsgWndTemplatePictures& p : engine.msgWnd.msgWndPictures) {
    ReleaseSurface(p.frameImage);
    ReleaseSurface(p.plateImage);
  }
  for (SelWndTemplatePictures& p : engine.msgWnd.selWndPictures) {
    for (ImageSurface& frame : p.frameImage) ReleaseSurface(frame);
  }
  // Both builders below pick their template and picture slots by these numbers, so they must be
  // set first.
  vm.msgWnd.msgWndNo = vm.msgWnd.selWndNo = 0;
  // The colour objects take the configured colour from the start.
  vm.msgWnd.bgColor = config.defaultMsgWndBgColor;
  vm.msgWnd.bgAlpha = config.defaultMsgWndBgAlpha;
  TemplateLoadErrors windowErrors;
  std::array<bool, kSelFrameCount> choiceErrors{};
  {
    const CountedLockHold hold(engine.drawLock);
    windowErrors = BuildMessageWindowObjects(vm, true);
    const SysObjNumbers& s = config.sysObjNumbers;
    // This must precede BuildChoiceObjects, which loops up to the count. The low bytes are
    // subtracted modulo 256: 20 to 60 gives 40 objects and 10 items, and 250 to 290 becomes 34 -
    // 250, which wraps to 40 and also gives 10.
    vm.msgWnd.maxSelCount = static_cast<std::uint8_t>(
        static_cast<std::uint8_t>((s.selEndObj & 0xFF) - (s.selFirstObj & 0xFF)) / 4);
    choiceErrors = BuildChoiceObjects(vm);
  }
  // The lock is already released, so drawing is not held up behind an error box.
  if (windowErrors.frame) ReportScriptErrorUtf8(vm, kFrameLoadFailed);
  if (windowErrors.plate) ReportScriptErrorUtf8(vm, kPlateLoadFailed);
  for (std::size_t i = 0; i < kSelFrameCount; ++i) {
    if (choiceErrors[i]) ReportScriptErrorUtf8(vm, kSelFrameLoadFailed[i]);
  }
}

void ReleaseTemplatePictures(ScriptVm& vm) {
  // Only the templates' slots are emptied. The objects hold copies or pictures of their own and
  // keep them, and a later selection loads its template again.
  const CountedLockHold hold(vm.engine.drawLock);
  for (MsgWndTemplatePictures& p : vm.engine.msgWnd.msgWndPictures) {
    ReleaseSurface(p.frameImage);
    ReleaseSurface(p.plateImage);
  }
  for (SelWndTemplatePictures& p : vm.engine.msgWnd.selWndPictures) {
    for (ImageSurface& frame : p.frameImage) ReleaseSurface(frame);
  }
}

bool SelectMsgWnd(ScriptVm& vm, std::int32_t n) {
  const std::optional<std::uint16_t> number = TemplateNumber(vm, n);
  // A bad number returns before anything changes, so the present window stays selected.
  if (!number) return false;
  Engine& engine = vm.engine;
  // Must be fetched before msgWndNo changes, or the new template would be compared with itself.
  const MsgWndTemplate& before = engine.config.msgWndTemplates[vm.msgWnd.msgWndNo];
  const MsgWndTemplate& after = engine.config.msgWndTemplates[*number];
  const bool sameTextArea =
      before.textWidth == after.textWidth && before.textHeight == after.textHeight;
  vm.msgWnd.msgWndNo = *number;
  NameDrawError nameError = NameDrawError::None;
  {
    const CountedLockHold hold(engine.drawLock);
    MarkDrawingPending(engine.displayManager);
    // Building on the back states blanks the text, plate and name pictures there, which is why a
    // current speaker name has to be drawn again below.
    BuildMessageWindowObjects(vm, false);
    MessageWindowContext& w = vm.msgWnd;
    // With an unchanged text area the renderers keep their canvases and only the name is brought
    // up to date.
    if (sameTextArea) {
      if (engine.msgWnd.speakerName.empty()) {
        ShowNameObjectsNow(engine, false);
      } else {
        MatchSpeakerName(vm, engine.msgWnd.speakerName);
        nameError = DrawSpeakerName(vm, NameSide::Back, PlateWidening::Always);
        // A redrawn name shows at once only while the window itself is shown.
        ShowNameObjectsNow(engine, engine.msgWnd.msgWndState == kMsgWndShown);
      }
    } else {
      // A text area of another size gives all four renderers new canvases of the template's sizes;
      // each keeps its own line height.
      for (TextRenderer* r : {w.msgNameRenderer, w.altNameRenderer})
        r->SetupTextCanvas(after.nameWidth, after.nameHeight, r->LineHeight(), true);
      for (TextRenderer* r : {w.msgTextRenderer, w.altTextRenderer})
        r->SetupTextCanvas(after.textWidth, after.textHeight, r->LineHeight(), true);
    }
  }
  // Held back until drawLock is released, like the load errors at start-up.
  ReportNameDrawError(vm, nameError);
  return true;
}

bool SelectSelWnd(ScriptVm& vm, std::int32_t n) {
  const std::optional<std::uint16_t> number = TemplateNumber(vm, n);
  if (!number) return false;
  // BuildChoiceObjects reads this number to find its template, so it is set before the rebuild.
  vm.msgWnd.selWndNo = *number;
  const CountedLockHold hold(vm.engine.drawLock);
  MarkDrawingPending(vm.engine.displayManager);
  // Items shown with the template before go; a SEL waiting for them shows its items again.
  DropShownChoices(vm);
  // Runs after the shown choices are dropped, since it blanks the front states they were displayed
  // with.
  BuildChoiceObjects(vm);
  return true;
}

bool StaysHiddenWithMessageWindow(const Engine& engine, int objectNo) {
  if (IndicatorStaysHidden(engine, objectNo)) return true;
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  const MessageWindowState& w = engine.msgWnd;
  if (objectNo >= objects.firstChoice && objectNo < objects.choiceEnd) {
    const int shown = engine.choices.shownChoiceCount.load();
    const int item = objectNo - objects.firstChoice;
    // The offset from the first choice object is compared with the count directly. With a count of
    // 8, offsets 0 to 2 and 4 to 6 may show; 3 and 7, the selected frames, stay hidden, as does
    // everything from 8 up.
    return shown == 0 || item >= shown || item % 4 == 3;
  }
  if (objectNo == objects.nameBackground || objectNo == objects.plate ||
      objectNo == objects.nameText) {
    // The three name objects need both flags: the general one and a name that is active.
    return !w.namePlateShown || !w.nameActive;
  }
  // Despite its name, namePlateShown also governs the remaining objects of the range, such as the
  // frame, the background and the text.
  return !w.namePlateShown;
}

void ApplyMessageWindowVisibility(ScriptVm& vm) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  const CountedLockHold hold(engine.drawLock);
  const bool windowShown = engine.msgWnd.msgWndState == kMsgWndShown;
  const ObjRange range = m.objRanges[1];
  // The range is clipped to the object array at both ends, so a range that reaches outside it does
  // no harm to the loop.
  for (int n = std::max(range.first, 0); n < std::min(range.end, m.objCount); ++n) {
    DisplayObject& o = m.objArray[n];
    if (!HoldsPicture(o.front) && !HoldsPicture(o.back)) continue;
    const bool shown = windowShown && !StaysHiddenWithMessageWindow(engine, n);
    // Only a real change marks the object dirty; the request is compared as 0 or 1.
    if (o.visibleRequested != (shown ? 1 : 0)) {
      o.visibleRequested = shown ? 1 : 0;
      o.dirty = 1;
    }
  }
  MarkDrawingPending(m);
}

std::optional<int> StretchFrameImage(ImageSurface& destination, const ImageSurface& source,
                                     int column, int extra, bool halve) {
  // Copies the source row by row, repeating one column to widen it or leaving columns out to
  // narrow it. A destination that is not loaded or is too narrow is refused before any pixel is
  // written.
  const int destWidth = StoredWidth(destination);
  const int sourceWidth = StoredWidth(source);
  if (!IsLoaded(destination) || destWidth < sourceWidth + extra) return std::nullopt;
  // Matters only for narrowing: the last column kept before the cut. With column 6 and extra -4 it
  // is 2, so source columns 3 to 6 go; with halve it is 4, and columns 5 to 8 go, two on each side
  // of the boundary after column 6.
  const int split = column + (halve ? extra / 2 : extra);
  const bool sourceMask = HasMask(source);
  for (int y = 0; y < StoredHeight(destination); ++y) {
    int i = 0;
    // Writes at the current i and y, which it holds by reference, so i must be advanced before
    // each repeated pixel. A destination without a mask gets the colour only.
    const auto put = [&](const std::uint8_t* pixel, std::uint8_t mask) {
      std::uint8_t* to = GetPixelAddress(destination, i, y);
      if (to == nullptr) return;
      std::copy(pixel, pixel + 3, to);
      if (std::uint8_t* m = GetMaskAddress(destination, i, y)) *m = mask;
    };
    // Rows below the source's height skip this loop, so their whole width goes to the mask
    // clearing below.
    for (int j = 0; j < sourceWidth && i < destWidth && y < StoredHeight(source); ++j, ++i) {
      const std::uint8_t* pixel = GetPixelAddress(source, j, y);
      // A source without a mask counts as opaque throughout.
      const std::uint8_t mask = sourceMask ? GetMaskValue(source, j, y) : 255;
      put(pixel, mask);
      // With a source of 10 columns, column 4 and extra 3, columns 0 to 4 stay in place, column 4
      // is repeated at 5 to 7, and 5 to 9 land at 8 to 12.
      if (i == column && extra > 0) {
        for (int k = 0; k < extra && i + 1 < destWidth; ++k) {
          ++i;
          put(pixel, mask);
        }
      }
      // Since extra is negative, this moves j forward past the dropped columns while i goes on
      // without a gap.
      if (i == split && extra < 0) j -= extra;
    }
    // Clears the mask to the right of the copied part, so nothing drawn there earlier shows
    // through. The colour bytes are left as they are.
    for (; i < destWidth; ++i) {
      if (std::uint8_t* m = GetMaskAddress(destination, i, y)) *m = 0;
    }
  }
  return destWidth + extra;
}

}  // namespace ruvo
