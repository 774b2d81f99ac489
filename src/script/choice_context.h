// The choice's part of the script VM context: the choice point, the column the items are laid out
// in, the extended choices' mode and Seen, and the interaction state of the choice in progress
// (which item the pointer or the keys point at, which one is highlighted, where the SEL goes on).
// Only the script thread uses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "script/var_ref.h"

namespace ruvo {

// The items a configuration can leave room for: (the low byte of selEndObj - that of selFirstObj)
// / 4 fits in 63.
constexpr std::size_t kMaxChoiceItems = 63;
// No item (`hoverItem`, `highlightItem`).
constexpr std::uint8_t kNoItem = 0xFF;
constexpr std::uint16_t kNoChoiceSeen = 0xFFFF;

// `selReadMode`: whether a decision is recorded in the choice point's mask, and which frames an
// option chosen before gets (SelEXflgparm).
namespace sel_read_mode {
constexpr std::uint8_t kChosenFrames = 0;
constexpr std::uint8_t kChosenFramesUnrecorded = 1;
constexpr std::uint8_t kPlainFrames = 2;
constexpr std::uint8_t kPlainFramesUnrecorded = 3;
constexpr std::uint8_t kAllChosenFrames = 4;
constexpr std::uint8_t kAllChosenFramesUnrecorded = 5;
constexpr std::uint8_t kEveryOptionChosen = 6;  // every bit of the mask is set before showing
}  // namespace sel_read_mode

// The SEL in progress: the instruction that shows the items, where it goes on and what it sets.
struct SelInProgress {
  std::uint16_t process = 0;
  std::uint16_t seenNo = 0;
  std::uint32_t startOffset = 0;   // of the SEL opcode, where it runs again
  std::uint32_t resumeOffset = 0;  // after its operands
  VarRef result;
  bool resultValid = false;  // the result operand named an integer variable
};

struct ChoiceContext {
  std::int32_t selMaskIndex = 0;  // the choice point in the Seen's chosen-option masks
  // The column: its left edge (the same for every item) and each item's top, how much each item's
  // frame is widened to fit its text, and the largest of those.
  std::array<float, kMaxChoiceItems> selItemX{};
  std::array<float, kMaxChoiceItems> selItemY{};
  std::array<std::int32_t, kMaxChoiceItems> selItemWidth{};
  std::int32_t selMaxWidth = 0;
  std::uint8_t selReadMode = sel_read_mode::kChosenFrames;
  std::uint16_t selSeenNo = kNoChoiceSeen;  // the Seen the extended items were built in

  SelInProgress sel;
  std::uint8_t hoverItem = kNoItem;
  std::uint8_t highlightItem = kNoItem;
  std::int32_t lastMouseX = -1;
  std::int32_t lastMouseY = -1;
  std::uint8_t exHoverItem = kNoItem;
  std::uint8_t exHighlightItem = kNoItem;
  std::int32_t exLastMouseX = -1;
  std::int32_t exLastMouseY = -1;
  // The choice on screen counts once in `selActiveCount` (not while a key interrupt's call has
  // left it).
  bool counted = false;
};

}  // namespace ruvo
