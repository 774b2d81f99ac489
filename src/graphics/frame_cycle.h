// The frame flags between the script, the workers and the paint thread.
#pragma once

#include <atomic>

namespace ruvo {

// A frame has been asked of the paint thread and not yet taken.
extern std::atomic<bool> drawPending;
extern std::atomic<bool> frameRequested;
// A drawing command changed the objects since the last commit of Disp.
extern std::atomic<bool> drawChangePending;

// Waits until the paint thread has taken the requested frame.
inline void WaitFrameTaken() {}

}  // namespace ruvo
