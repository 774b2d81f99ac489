// The items of a choice on their system objects: each item's colour rectangle, frame, text and
// highlighted frame (four objects from the first choice object on), its text drawn with the choice
// template, the column the items are laid out in around the template's anchor, their frames and
// places, and the rectangles the pointer is tested against. Callers hold drawLock unless a
// function says otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/display_object.h"
#include "graphics/rect.h"

namespace ruvo {

struct ScriptVm;
struct ImageSurface;

namespace choice_part {
constexpr int kRect = 0;
constexpr int kFrame = 1;
constexpr int kText = 2;
constexpr int kHighlight = 3;
constexpr int kCount = 4;
}  // namespace choice_part

// The four frame pictures of the choice template, by entry.
namespace choice_frame {
constexpr int kPlain = 0;
constexpr int kHighlighted = 1;
constexpr int kChosenPlain = 2;
constexpr int kChosenHighlighted = 3;
}  // namespace choice_frame

inline constexpr const char* kTooManyChoicesText = "選択肢の数がバッファサイズをオーバーしました";
inline constexpr const char* kFrameStretchOverText =
    "ウインドウの引き延ばし限界値をオーバーしました";

// Texts of script errors (UTF-8) found while drawLock was held, reported after it is left.
using ChoiceErrors = std::vector<const char*>;
void ReportChoiceErrors(ScriptVm& vm, const ChoiceErrors& errors);

// Part `part` of item `item`; none outside the objects or past the items the configuration has.
DisplayObject* ChoiceObject(ScriptVm& vm, int item, int part);
// All three visibility bytes, and the object marked changed; topObj raised to a shown object.
void ShowChoicePart(ScriptVm& vm, int item, int part, bool shown);

// The choice item texts of an instruction, read up to the end of its list. Not under drawLock.
std::vector<std::string> FetchItemTexts(ScriptVm& vm);

// Where the items' column stands once their texts are drawn.
struct ItemColumn {
  int count = 0;  // items made (at most maxSelCount)
  float x = 0;    // left of the column
  float y0 = 0;   // its base, the anchor's y less half a frame
};
// Draws each text into its item's text object; records how much its frame is widened
// (selItemWidth, selMaxWidth) and where the column stands. Texts past the items are reported, and
// so is a text wider than its text area (the item stays, without text).
ItemColumn DrawItemTexts(ScriptVm& vm, std::span<const std::string> texts, ChoiceErrors& errors);
// selItemX and selItemY of item k of `column`.
void SetItemPlace(ScriptVm& vm, const ItemColumn& column, int k);

// SEL: item k's frame made from frame picture `entry`, widened to its text (layouts 0..2) or a
// copy of the picture (3..5). False when the widened frame does not fit its object's picture (the
// frame is then 0 wide).
bool PutSelFrame(ScriptVm& vm, int k, int entry);
// SEL: item k of `column` shown at once at its place: its colour rectangle and its frame (of the
// plain picture) widened as the layout says, and its text. False when the frame did not fit, as
// above.
bool ShowSelItem(ScriptVm& vm, const ItemColumn& column, int k);
// Extended choices: item k's frame and highlighted frame become copies of the plain or the
// chosen-before pictures, as `selReadMode` and the option's mask bit say; with `sized` their
// rectangles take the pictures' sizes.
void PutExtendedFrames(ScriptVm& vm, int k, const std::uint32_t* mask, bool sized);
// Extended choices: item k of `column` made ready, hidden: its colour rectangle widened, its
// frames chosen by the mask, every object at its place.
void BuildExtendedItem(ScriptVm& vm, const ItemColumn& column, int k, const std::uint32_t* mask);
// Extended choices: item k's four objects at their places (frames never widened).
void PlaceExtendedItem(ScriptVm& vm, int k);
// Extended choices: what the item's back states hold becomes their front.
void MoveItemBacksToFront(ScriptVm& vm, int k);

// Which item the player points at, from `hover` (kNoItem for none): the last item under the
// pointer when it moved since (lastX, lastY), which it updates; otherwise one step up or down for
// a new or repeating press of the arrow keys, wrapping round. `extended` tests the pointer
// against the extended items' rectangles. Takes drawLock itself.
std::uint8_t PointedItem(ScriptVm& vm, std::uint8_t hover, std::int32_t& lastX, std::int32_t& lastY,
                         bool extended);

}  // namespace ruvo
