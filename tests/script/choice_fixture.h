// The message-window scene with room for three choice items, a choice template whose four frame
// pictures are 40 x 20 and each of its own colour, and helpers that point at the items, press the
// arrow keys and decide.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/choice_context.h"
#include "script/message_window_fixture.h"

namespace ruvo::testing {

constexpr int kChoiceItems = 3;
constexpr int kChoiceFrameWidth = 40;
constexpr int kChoiceFrameHeight = 20;
constexpr int kChoiceAnchorX = 80;
constexpr int kChoiceAnchorY = 60;
constexpr int kChoiceLineGap = 4;
constexpr int kChoiceTextOffsetX = 6;
constexpr int kChoiceTextOffsetY = 2;
constexpr int kChoiceRectOffsetX = 2;
constexpr int kChoiceRectOffsetY = 1;
// The colours of frame pictures 0..3 (plain, highlighted, and both chosen before), 0x00RRGGBB.
constexpr std::uint32_t kChoiceFrameColours[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};

class ChoiceFixture : public MessageWindowFixture {
 protected:
  ChoiceFixture();
  void SetUp() override;

  // Loads `source` as Seen 1 with its chosen-option masks, all clear.
  void LoadChoices(std::string_view source);
  // The object of part `part` (0 rectangle, 1 frame, 2 text, 3 highlighted frame) of item `item`.
  DisplayObject& Part(int item, int part) { return Obj(kFirstChoiceObject + 4 * item + part); }
  // Which frame picture (0..3) the part's front picture shows; -1 for none of them.
  int FrameShown(int item, int part);
  // The pointer at the middle of item k's frame, or outside every item.
  void PointAt(int item);
  void PointOutside();
  // One new press of the key, seen by the next instruction.
  void PressKey(int key);
  void Decide();
  std::uint32_t& Mask(std::size_t point) { return seen.selKidokuMasks.at(point); }
};

}  // namespace ruvo::testing
