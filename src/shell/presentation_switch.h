// A presentation switch: while the window is rebuilt under accelerated presentation the presenter
// draws nothing (`skipDrawing`), so that no stretched or half-placed picture shows. The switch ends
// when the change is done or, at the latest, when the window watcher finds its deadline passed.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct Runtime;

constexpr std::uint8_t kSwitchByWindowProc = 1;
constexpr std::uint8_t kSwitchByShell = 2;  // the title bar, the window watcher and SetDisplay
constexpr std::uint32_t kSwitchTimeoutMs = 300;

bool PresenterSwitchPending(Runtime& rt);
// Sets `skipDrawing` to `kind` and the deadline; the current frame is presented once (black).
void StartPresenterSwitch(Runtime& rt, std::uint8_t kind);
// Clears `skipDrawing` and the deadline and presents the current frame once.
void EndPresenterSwitch(Runtime& rt);
// Ends a pending switch of that kind only.
void EndPresenterSwitchOfKind(Runtime& rt, std::uint8_t kind);
// Ends a switch whose deadline has passed at `nowMs`; true when it did.
bool EndOverdueSwitch(Runtime& rt, std::uint32_t nowMs);

}  // namespace ruvo
