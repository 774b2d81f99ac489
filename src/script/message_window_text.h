// The pages of the message window: the typewriter of MSGWNDTEXT (one character per tick of the
// text speed in process 0, the rest of the page at once when the player asks for it), and the
// waits at the end of a page (R, NoWaitR) and inside it (PAUSE). Each re-executes as a wait until
// it is done.
#pragma once

#include <string_view>

namespace ruvo {

struct ScriptVm;

// MSGWNDTEXT: types its text into the message text object and its plain twin.
void ShowMessageText(ScriptVm& vm);
// R waits for the player, NoWaitR does not; both set the page's read flag and start a new page.
void EndPage(ScriptVm& vm, bool waitForPlayer);
// PAUSE: waits for the player inside the page.
void PauseInPage(ScriptVm& vm);

}  // namespace ruvo
