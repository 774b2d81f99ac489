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


}  // namespace ruvo
