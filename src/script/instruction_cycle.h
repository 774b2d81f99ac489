// One instruction of one process: the prologue (input update and button actions), the dispatch
// through the command table, and the common tail (key interrupts, system requests, call requests
// and the end-of-data check). Waiting commands rewind to their opcode and run again on the next
// pass.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct ScriptVm;

void ExecuteInstruction(ScriptVm& vm, std::uint16_t process);

// The exit question of the built-in exit prompt and of GameEnd: "Would you like to exit" the game,
// in the configured language, over the shown main window with the cursor shown, No the default.
// While it is open the sub-processes go on. On No the cursor is hidden again and the input settles
// for 100 ms. True on Yes.
bool AskWhetherToEnd(ScriptVm& vm);

}  // namespace ruvo
