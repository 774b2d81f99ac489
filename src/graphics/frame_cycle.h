// The frame protocol between the script and the paint thread.
#pragma once

#include <atomic>

namespace ruvo {

// A committed picture waits for the paint thread.
bool IsDrawPending();
// A frame is to be composed.
extern std::atomic<bool> frameRequested;
// A drawing command changed objects that no Disp has committed yet.
extern std::atomic<bool> drawChangePending;
// Returns once the paint thread has taken the requested frame.
void WaitFrameTaken();

}  // namespace ruvo
