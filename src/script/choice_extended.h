// Extended choices: SEL split into steps the script controls. SelEXSet and SelEXPulsSet build the
// items hidden (the second with each option's chosen-before state), SelEXPulsReSet changes that
// state and the frames, SelEXLoop shows them and waits for one decision (the items stay, so it may
// run again), D_SelEXShow shows or hides them at the next Disp, SelEXEnd removes them. An option
// chosen before gets its own frames, frames are not widened to their texts, and the highlight is
// the item's fourth object shown over its frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ruvo {

struct ScriptVm;

// One option of SelEXSet or SelEXPulsSet: its text and, for the second, its flag.
struct ExtendedOption {
  std::string text;
  std::int32_t flag = -1;  // negative: the option's mask bit stays
};

// SelEXSet, SelEXPulsSet: the items of `options` built hidden for choice point `maskIndex`;
// `flagMissing` when the last text of SelEXPulsSet came without its flag.
void BuildExtendedChoice(ScriptVm& vm, std::int32_t maskIndex,
                         std::span<const ExtendedOption> options, bool flagMissing);
// SelEXPulsReSet: a flag per item from the first, then the frames chosen again.
void ResetExtendedFlags(ScriptVm& vm, std::span<const std::int32_t> flags);
// SelEXLoop, every execution, with the variable its decision goes to.
void RunExtendedLoop(ScriptVm& vm, std::int32_t& result);
// SelEXEnd.
void EndExtendedChoice(ScriptVm& vm);
// D_SelEXShow: the items shown or hidden at the next Disp; the highlighted frames hidden.
void RequestExtendedItemsShown(ScriptVm& vm, bool shown);

}  // namespace ruvo
