// The scheduling priority of the whole process.
#pragma once

namespace ruvo::platform {

// High or normal priority; false when the system refuses (raising it needs privileges here).
bool SetProcessPriorityHigh(bool high);

}  // namespace ruvo::platform
