/*
 * Measures, draws and places the items of a choice and finds the one pointed at. DrawItemTexts
 * comes first: it leaves each item's widening in vm.choice, and the column, the frames and the hit
 * rectangles are derived from it. ShowSelItem and BuildExtendedItem then finish one item at a
 * time, sizes before places. SEL shows its highlight by changing the picture of the frame object,
 * while extended choices keep a second frame object for it. PointedItem tests the pointer against
 * the resulting rectangles and leaves the objects unchanged.
 */
#include "script/choice_items.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "graphics/display_manager.h"
#include "graphics/text_renderer.h"
#include "platform/virtual_keys.h"
#include "script/choice_masks.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kTextTooWideText = "選択肢の文字が溢れました";

const SelWndTemplate& Template(const ScriptVm& vm) {
  return vm.engine.config.selWndTemplates[vm.msgWnd.selWndNo];
}

const ImageSurface& FramePicture(const ScriptVm& vm, int entry) {
  return vm.engine.msgWnd.selWndPictures[vm.msgWnd.selWndNo].frameImage[entry];
}

// The plain frame's size: the unit every item is measured in.
int FrameWidth(const ScriptVm& vm) { return StoredWidth(FramePicture(vm, choice_frame::kPlain)); }
int FrameHeight(const ScriptVm& vm) { return StoredHeight(FramePicture(vm, choice_frame::kPlain)); }

// `layout` mod 3: the column centred on the anchor, starting at it, or ending at it.
enum class Align { Centre, Start, End };
Align AlignmentOf(const SelWndTemplate& t) { return static_cast<Align>(t.layout % 3); }
// Layouts 0..2 widen each frame to its text; the others keep the frame picture's width.
bool WidensFrames(const SelWndTemplate& t) { return t.layout < 3; }

// Four numbers in a row belong to one item: the text (part 2) of item 2 is 4 * 2 + 2 = 10 past the
// first choice object. The range is checked in ChoiceObject, not here.
int ObjectNumber(const ScriptVm& vm, int item, int part) {
  return MessageWindowObjectNumbers(vm.engine).firstChoice + choice_part::kCount * item + part;
}

// The column's left edge and base for the widest item so far.
void PlaceColumn(const ScriptVm& vm, ItemColumn& column) {
  const SelWndTemplate& t = Template(vm);
  const int widest = vm.choice.selMaxWidth;
  const int frameWidth = FrameWidth(vm);
  int x = t.anchorX;
  // The widest item is frameWidth + widest across. With anchorX 400, a frame of 200 and a widening
  // of 40, a centred column starts at 400 - 120 = 280, and one that ends at the anchor starts at
  // 160.
  if (AlignmentOf(t) == Align::Centre) x = t.anchorX - (frameWidth + widest) / 2;
  if (AlignmentOf(t) == Align::End) x = t.anchorX - frameWidth - widest;
  column.x = static_cast<float>(x);
  column.y0 = static_cast<float>(t.anchorY - FrameHeight(vm) / 2);
}

// How far item k's frame and text stand right of the column's left edge.
struct Shifts {
  int frame = 0;
  int text = 0;
};

// An item narrower than the widest leaves `spare`. With a widest of 40 and an item of 10, spare is
// 30: when centred, the text moves 15 right and an unwidened frame 20, the middle of the column. A
// widened frame moves by the same 15 as its text.
Shifts ShiftsOf(const ScriptVm& vm, int k, bool framesWidened) {
  const SelWndTemplate& t = Template(vm);
  const int widest = vm.choice.selMaxWidth;
  const int spare = widest - vm.choice.selItemWidth[k];
  Shifts shifts;
  switch (AlignmentOf(t)) {
    case Align::Centre:
      shifts = {widest / 2, spare / 2};
      break;
    case Align::Start:
      break;
    case Align::End:
      shifts = {widest, spare};
      break;
  }
  if (framesWidened) shifts.frame = shifts.text;
  return shifts;
}

// The state's picture drawn 1:1 with its top left at (left, top).
void MoveTo(ObjState& s, int left, int top) {
  s.destRect = {left, top, left + s.srcRect.Width(), top + s.srcRect.Height()};
}

void PlacePart(ScriptVm& vm, int k, int part, int left, int top) {
  if (DisplayObject* o = ChoiceObject(vm, k, part)) {
    MoveTo(o->front, left, top);
    o->dirty = 1;
  }
}

// Item k's objects at the column's place for it; the highlighted frame too when `withHighlight`.
void PlaceItem(ScriptVm& vm, int k, Shifts shifts, bool withHighlight) {
  const SelWndTemplate& t = Template(vm);
  const int x = static_cast<int>(vm.choice.selItemX[k]);
  const int y = static_cast<int>(vm.choice.selItemY[k]);
  PlacePart(vm, k, choice_part::kRect, x + shifts.frame + t.rectOffsetX, y + t.rectOffsetY);
  PlacePart(vm, k, choice_part::kFrame, x + shifts.frame, y);
  if (withHighlight) PlacePart(vm, k, choice_part::kHighlight, x + shifts.frame, y);
  PlacePart(vm, k, choice_part::kText, x + shifts.text + t.textOffsetX, y + t.textOffsetY);
}

// The state's picture becomes a copy of `picture` (kept when there is none to copy); with `sized`
// its rectangles take the picture's size at the same top left.
void CopyPicture(ObjState& s, const ImageSurface& picture, bool sized) {
  auto copy = std::make_unique<ImageSurface>();
  CloneSurface(*copy, picture);
  // Tested before the state is touched, so a failed copy leaves the old picture and its link in
  // place.
  if (!IsLoaded(*copy)) return;
  const int width = StoredWidth(*copy);
  const int height = StoredHeight(*copy);
  SetOwnedImage(s, std::move(copy));
  s.imageLink = kOwnChangedPicture;
  if (!sized) return;
  s.srcRect = {0, 0, width, height};
  // The kept top left lets SEL's highlight change a frame's picture without placing the item
  // again.
  MoveTo(s, s.destRect.left, s.destRect.top);
}

bool Contains(const Rect& r, std::int32_t x, std::int32_t y) {
  // The right and bottom edges lie outside, so an empty rectangle contains no point.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// What the pointer is tested against: the item's frame, `width` wide.
Rect HitRect(ScriptVm& vm, int k, bool extended) {
  const DisplayObject* frame = ChoiceObject(vm, k, choice_part::kFrame);
  const DisplayObject* rect = ChoiceObject(vm, k, choice_part::kRect);
  Rect r;
  // An extended item whose frame holds no picture falls back on its colour rectangle. With
  // neither, the result is empty and the pointer cannot hit the item.
  if (frame != nullptr && (!extended || HoldsPicture(frame->front))) {
    r = frame->front.destRect;
  } else if (extended && rect != nullptr && HoldsPicture(rect->front)) {
    r = rect->front.destRect;
  } else {
    return {};
  }
  const bool widened = !extended && WidensFrames(Template(vm));
  // The width is worked out from the plain frame instead of being read from the object, so it does
  // not depend on the picture or width the frame has at the moment.
  r.right = r.left + FrameWidth(vm) + (widened ? vm.choice.selItemWidth[k] : 0);
  return r;
}

// A press of the key newly seen by the interpreter, or its auto-repeat.
bool KeyStepped(const InputState& input, int key) {
  const std::uint8_t state = input.keyState[key].load();
  return state == key_phase::kSeen || state == key_phase::kRepeating;
}

}  // namespace

void ReportChoiceErrors(ScriptVm& vm, const ChoiceErrors& errors) {
  for (const char* text : errors) ReportScriptErrorUtf8(vm, text);
}

DisplayObject* ChoiceObject(ScriptVm& vm, int item, int part) {
  // The bound is the configured maximum, not the number of items now shown, so objects can be
  // prepared before selCount is set. Callers must expect null.
  if (item < 0 || item >= vm.msgWnd.maxSelCount || part < 0 || part >= choice_part::kCount)
    return nullptr;
  return SystemObject(vm.engine, ObjectNumber(vm, item, part));
}

void ShowChoicePart(ScriptVm& vm, int item, int part, bool shown) {
  DisplayObject* o = ChoiceObject(vm, item, part);
  if (o == nullptr) return;
  DisplayManager& m = vm.engine.displayManager;
  // What a hidden object covered is drawn again without it.
  if (!shown && o->visibleNow != 0) {
    // Front and back may stand at different places, so both areas are redrawn. An object that is
    // already hidden skips this.
    for (const ObjState* s : {&o->front, &o->back}) {
      Rect covered;
      GetObjScreenRect(covered, *s);
      InvalidateScreenRect(m, covered);
    }
  }
  o->visibleNow = o->visibleRequested = o->visibleBefore = shown ? 1 : 0;
  o->dirty = 1;
  if (shown) m.topObj = std::max(m.topObj, ObjectNumber(vm, item, part));
}

std::vector<std::string> FetchItemTexts(ScriptVm& vm) {
  std::vector<std::string> texts;
  while (!vm.halted && HasMoreArgs(vm)) {
    StrBuffer text;
    FetchStr(vm, text);
    texts.emplace_back(BufferText(text));
  }
  return texts;
}

ItemColumn DrawItemTexts(ScriptVm& vm, std::span<const std::string> texts, ChoiceErrors& errors) {
  ChoiceContext& c = vm.choice;
  const SelWndTemplate& t = Template(vm);
  const int frameWidth = FrameWidth(vm);
  const FontRecord font = MessageFont(vm.engine, t.fontSlot);
  TextRenderer& renderer = vm.msgWnd.selRenderer;
  // Stands for an item 0 wide in all, so the first item wider than that replaces it and places the
  // column.
  c.selMaxWidth = -frameWidth;
  ItemColumn column;
  bool placed = false;
  for (const std::string& text : texts) {
    if (column.count >= vm.msgWnd.maxSelCount) {
      errors.push_back(kTooManyChoicesText);
      continue;
    }
    // Counted before drawing, so a text that does not fit keeps its item and number, with a
    // widening of 0, and later items keep the numbers the script expects as results.
    const int k = column.count++;
    c.selItemWidth[k] = 0;
    DisplayObject* o = ChoiceObject(vm, k, choice_part::kText);
    ImageSurface* target = o != nullptr && HoldsPicture(o->front) ? o->front.image : nullptr;
    renderer.ResetTextCanvas(target);
    if (o != nullptr) o->dirty = 1;
    platform::TextExtent size;
    if (target != nullptr && renderer.DrawTextString(*target, font, RgbOf(t.textColor), text,
                                                     &size) == text_draw::kDoesNotFit) {
      errors.push_back(kTextTooWideText);
      continue;
    }
    // The text with its offset on both sides, less the frame: frame 200, offset 10 and text 240
    // give 20 - 200 + 240 = 60. A text of 100 gives -80, an item narrower than the plain frame.
    c.selItemWidth[k] = 2 * t.textOffsetX - frameWidth + size.width;
    if (c.selItemWidth[k] > c.selMaxWidth) {
      c.selMaxWidth = c.selItemWidth[k];
      PlaceColumn(vm, column);
      placed = true;
    }
  }
  // No text widened the column (every one empty or too wide): it is placed by the first item.
  if (!placed && column.count > 0) {
    c.selMaxWidth = c.selItemWidth[0];
    PlaceColumn(vm, column);
  }
  return column;
}

void SetItemPlace(ScriptVm& vm, const ItemColumn& column, int k) {
  const int step = FrameHeight(vm) + Template(vm).lineGap;
  vm.choice.selItemX[k] = column.x;
  // With a step of 50 and 3 items, 50 * 3 / 2 = 75: the items stand 75 above y0, 25 above it and
  // 25 below it. `count` must therefore be final before the first item is placed.
  vm.choice.selItemY[k] =
      column.y0 - static_cast<float>(step * column.count / 2) + static_cast<float>(step * k);
}

bool PutSelFrame(ScriptVm& vm, int k, int entry) {
  DisplayObject* o = ChoiceObject(vm, k, choice_part::kFrame);
  if (o == nullptr) return true;
  o->dirty = 1;
  const SelWndTemplate& t = Template(vm);
  const ImageSurface& picture = FramePicture(vm, entry);
  if (!WidensFrames(t)) {
    CopyPicture(o->front, picture, true);
    return true;
  }
  std::optional<int> width;
  // A frame object without a picture ends like a frame that does not fit: width 0 and false, which
  // the SEL code reports as a stretch error.
  if (HoldsPicture(o->front)) {
    width = StretchFrameImage(*o->front.image, picture, t.frameStretchColumn,
                              vm.choice.selItemWidth[k], true);
    o->front.imageLink = kOwnChangedPicture;
  }
  SetStateWidth(o->front, width.value_or(0));
  return width.has_value();
}

// Widths and the frame picture are set before PlaceItem, whose moves take the size from srcRect.
// SetItemPlace must precede it too, because PlaceItem reads selItemX and selItemY. The highlight
// object is left out, as SEL does not use it.
bool ShowSelItem(ScriptVm& vm, const ItemColumn& column, int k) {
  if (DisplayObject* rect = ChoiceObject(vm, k, choice_part::kRect);
      rect != nullptr && HoldsPicture(rect->front)) {
    SetStateWidth(rect->front, FrameWidth(vm) + vm.choice.selItemWidth[k]);
    ShowChoicePart(vm, k, choice_part::kRect, true);
  }
  const bool fitted = PutSelFrame(vm, k, choice_frame::kPlain);
  ShowChoicePart(vm, k, choice_part::kFrame, true);
  ShowChoicePart(vm, k, choice_part::kText, true);
  SetItemPlace(vm, column, k);
  PlaceItem(vm, k, ShiftsOf(vm, k, WidensFrames(Template(vm))), false);
  return fitted;
}

void PutExtendedFrames(ScriptVm& vm, int k, const std::uint32_t* mask, bool sized) {
  // A null mask counts as not chosen, though some modes ignore the bit altogether. One answer
  // serves both objects, so a frame and its highlight come from the same pair of pictures.
  const bool chosen = ShowsChosenFrames(vm.choice.selReadMode, OptionChosen(mask, k));
  if (DisplayObject* o = ChoiceObject(vm, k, choice_part::kFrame)) {
    CopyPicture(o->front,
                FramePicture(vm, chosen ? choice_frame::kChosenPlain : choice_frame::kPlain),
                sized);
    o->dirty = 1;
  }
  if (DisplayObject* o = ChoiceObject(vm, k, choice_part::kHighlight)) {
    CopyPicture(
        o->front,
        FramePicture(vm, chosen ? choice_frame::kChosenHighlighted : choice_frame::kHighlighted),
        sized);
    o->dirty = 1;
  }
}

void BuildExtendedItem(ScriptVm& vm, const ItemColumn& column, int k, const std::uint32_t* mask) {
  if (DisplayObject* rect = ChoiceObject(vm, k, choice_part::kRect);
      rect != nullptr && HoldsPicture(rect->front)) {
    SetStateWidth(rect->front, FrameWidth(vm) + vm.choice.selItemWidth[k]);
  }
  PutExtendedFrames(vm, k, mask, true);
  for (int part = 0; part < choice_part::kCount; ++part) {
    ShowChoicePart(vm, k, part, false);
    if (DisplayObject* o = ChoiceObject(vm, k, part)) o->front.imageLink = kOwnChangedPicture;
  }
  SetItemPlace(vm, column, k);
  PlaceExtendedItem(vm, k);
}

// Passes false even for layouts 0..2: a frame that keeps its picture's width is aligned within the
// widest item, not with its own text.
void PlaceExtendedItem(ScriptVm& vm, int k) { PlaceItem(vm, k, ShiftsOf(vm, k, false), true); }

void MoveItemBacksToFront(ScriptVm& vm, int k) {
  for (int part = 0; part < choice_part::kCount; ++part) {
    DisplayObject* o = ChoiceObject(vm, k, part);
    // An empty back leaves the front as it is, so a part with nothing waiting keeps its picture.
    if (o == nullptr || !HoldsPicture(o->back)) continue;
    MoveObjState(o->front, o->back);
    o->dirty = 1;
  }
}

std::uint8_t PointedItem(ScriptVm& vm, std::uint8_t hover, std::int32_t& lastX, std::int32_t& lastY,
                         bool extended) {
  const InputState& input = vm.engine.input;
  const int count = vm.msgWnd.selCount;
  const std::int32_t x = input.mouseX.load();
  const std::int32_t y = input.mouseY.load();
  // A moved pointer takes precedence, and the keys are not looked at in that pass. A resting
  // pointer does not take the highlight back from the keys.
  if (x != lastX || y != lastY) {
    lastX = x;
    lastY = y;
    const CountedLockHold hold(vm.engine.drawLock);
    hover = kNoItem;
    for (int k = 0; k < count; ++k) {
      // There is no early exit, so the last of several overlapping items wins. A pointer outside
      // them all leaves kNoItem.
      if (Contains(HitRect(vm, k, extended), x, y)) hover = static_cast<std::uint8_t>(k);
    }
    return hover;
  }
  if (count == 0) return kNoItem;
  // From no item, Up goes to the last and Down to the first.
  if (KeyStepped(input, platform::vk::kUp)) {
    // Relies on 8-bit wrap: from item 0 the step gives 255, which is past the count and so becomes
    // the last item. If both keys step in one pass, Up is applied before Down.
    hover = static_cast<std::uint8_t>(hover - 1);
    if (hover >= count) hover = static_cast<std::uint8_t>(count - 1);
  }
  if (KeyStepped(input, platform::vk::kDown)) {
    hover = static_cast<std::uint8_t>(hover + 1);
    if (hover >= count) hover = 0;
  }
  return hover;
}

}  // namespace ruvo
