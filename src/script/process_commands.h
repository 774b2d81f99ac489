// Sub-processes and process priority.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

// While non-zero the scheduler stays on one process and the interpreter takes no input.
extern std::atomic<std::int32_t> procPriorityCount;

}  // namespace ruvo
