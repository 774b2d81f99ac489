// The frame protocol between the script and the paint thread.
#pragma once

namespace ruvo {

// A committed picture waits for the paint thread.
bool IsDrawPending();

}  // namespace ruvo
