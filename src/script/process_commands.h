// Sub-processes and process priority. Slots 1 to 255 hold the sub-processes; `liveSubProcCount`
// is the number of them that hold a frame, whichever way they were started or ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ruvo {

struct ScriptVm;
struct ScriptFrame;

constexpr std::uint16_t kFirstSubProcess = 1;
constexpr std::uint16_t kLastSubProcess = 255;

// Starts sub-process `process` (1..255) at the Seen's start or at its label. Whatever ran in the
// slot is released first (`lockedBy` stays). A failed start is reported and leaves a frame without
// a Seen, which the scheduler does not run. Returns the new frame.
ScriptFrame& StartSubProcess(ScriptVm& vm, std::uint16_t process, std::uint16_t seenNo,
                             std::optional<std::string_view> label);
// Ends sub-process `process` (1..255) when it holds a frame: its stopwatches stop, its frames and
// call stack go.
void EndSubProcess(ScriptVm& vm, std::uint16_t process);

}  // namespace ruvo
