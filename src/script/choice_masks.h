// The chosen-option masks of the choice points: one 32-bit mask per choice point of a Seen, bit
// (option mod 32) set once that option was taken, and what the extended choices' mode makes of
// them (whether a decision is recorded, which frames an option gets).
#pragma once

#include <cstdint>

namespace ruvo {

struct ScriptVm;
struct SeenFile;

// The Seen the running process stands in; none after a failed jump.
SeenFile* RunningSeen(ScriptVm& vm);
// The mask of choice point `selMaskIndex` in `seen`; none when the index lies outside the Seen's
// masks (a script error naming the running command when `report`).
std::uint32_t* ChoiceMask(ScriptVm& vm, SeenFile* seen, bool report);

bool OptionChosen(const std::uint32_t* mask, int option);
// Nothing without a mask.
void SetOptionChosen(std::uint32_t* mask, int option, bool chosen);
void ChooseEveryOption(std::uint32_t* mask);
// A flag of SelEXPulsSet and SelEXPulsReSet: 1 or more marks the option chosen, 0 not chosen, a
// negative flag leaves it.
void ApplyOptionFlag(std::uint32_t* mask, int option, std::int32_t flag);

// Whether `selReadMode` records a decision in the mask.
bool RecordsDecision(std::uint8_t selReadMode);
// Whether an option gets the chosen-before frames under `selReadMode`.
bool ShowsChosenFrames(std::uint8_t selReadMode, bool chosenBefore);

}  // namespace ruvo
