// Choices: SEL shows up to maxSelCount items from the choice template, lets the player point at
// one with the mouse or the Up and Down keys and pick it with the decide input, stores its number
// and records in the Seen's chosen-option mask that the option was taken; it runs again as a wait
// while the items are shown. Also what hides a choice on screen when the script leaves it (a reset
// of the call stack, a system reset, another choice template) and how it counts in
// `selActiveCount`.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;
struct InputState;

constexpr std::uint16_t kOpcodeSel = 0x0E02;
// While a choice is shown, presses are dropped for this many input-thread cycles after it appears.
constexpr std::int32_t kChoiceInputMuteCycles = 30;

// SEL: shows, points, decides; runs again until an item is decided.
void RunSel(ScriptVm& vm);

// The choice on screen counts once in selActiveCount; a choice no longer in progress (decided,
// hidden, or left by a key interrupt's call) stops counting, never below 0. A SEL that runs again
// counts its choice again.
void CountChoice(ScriptVm& vm);
void UncountChoice(ScriptVm& vm);

// When choices are shown: hides every object of their items at once, waits for the frame, and
// forgets them (no item shown or counted, no choice wait).
void HideShownChoices(ScriptVm& vm);
// The same under drawLock without a frame request, for a reset that draws afterwards.
void DropShownChoices(ScriptVm& vm);

// Skipping stops while a choice is shown (the skip through choices stays), and goes on after it
// when it skips through choices.
void StopSkippingForChoice(InputState& input);
void ResumeSkippingAfterChoice(InputState& input);

}  // namespace ruvo
