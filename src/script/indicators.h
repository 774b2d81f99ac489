// The click-wait indicator, shown while R and PAUSE wait for the player (after the last drawn
// character, or at a fixed place), and the voice-repeat button, shown while the page's voice can
// be replayed. Both are display objects the script chose, animated by their pattern tables; they
// are shown and hidden at once with a frame of their own instead of at the next Disp.
#pragma once

#include <cstdint>

namespace ruvo {

struct Engine;
struct ScriptVm;

enum class IndicatorMode : std::uint8_t { Hide = 0, Show = 1, Reset = 2 };

// Show and Hide do nothing while script drawing changes wait for a Disp, or without an indicator;
// Show shows only while the message window is shown, and once. Reset hides it for the next Disp.
void SetClickWaitIndicator(ScriptVm& vm, IndicatorMode mode);
// The same for the voice-repeat button (when both its object and its button are set); Reset hides
// it at once even while drawing changes wait.
void SetKoeRepeatIndicator(ScriptVm& vm, IndicatorMode mode);

// Whether object n is an indicator the message window's visibility leaves hidden: the click-wait
// indicator shown on its own while it is not up, the voice-repeat object while no voice can be
// repeated.
bool IndicatorStaysHidden(const Engine& engine, int n);

}  // namespace ruvo
