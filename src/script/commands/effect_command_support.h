// What the commands that start effect workers share: their mask-number check, the tone operands,
// the rule of who may start a worker, and the worker routines' common operand groups.
#pragma once

#include <cstdint>

#include "graphics/display_manager.h"
#include "graphics/tone.h"
#include "script/commands/picture_command_support.h"
#include "script/script_vm.h"

namespace ruvo {

// Empty when the number is one of the manager's mask slots; else its range message.
ScriptErrorText CheckMaskNumber(const DisplayManager& m, std::uint16_t n);

// Nine value operands: light, value and sai, each red, green, blue (their low 16 bits).
Tone FetchTone(ScriptVm& vm);

// Effects of this family start only from process 0 while it does not skip: elsewhere the
// command changes nothing, and the next commit shows its picture at once.
bool MayStartEffects(const ScriptVm& vm);

// A mask's operands: its slot, where it lies (or where its move starts and ends) and its edge.
struct MaskOperands {
  std::uint16_t maskNo = 0;
  std::int32_t startX = 0, startY = 0;  // the start of a move
  std::int32_t x = 0, y = 0;            // the position, or the end of a move
  std::int32_t sharpness = 0;
  std::uint8_t accelMode = 0;  // moves only
};
// Mask x, y and sharpness (the slot and the duration read by the caller).
void FetchMaskPlace(ScriptVm& vm, MaskOperands& mask);
// Start x, y, end x, y, sharpness and the easing.
void FetchMaskMove(ScriptVm& vm, MaskOperands& mask);
// Into the parameters: the slot, the sharpness and the position or the move with its easing.
void FillMask(EffectParams& p, const MaskOperands& mask, bool moves);

}  // namespace ruvo
