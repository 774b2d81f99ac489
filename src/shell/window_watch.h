// The window watcher's work: laying the window out again after a display change, once the display
// has settled, and ending a presentation switch that outlived its deadline. WindowWatchThread
// (worker_threads.h) runs it every 10 ms.
#pragma once

#include "platform/window.h"

namespace ruvo {

struct Runtime;

constexpr std::uint32_t kDisplaySettleMs = 500;

// One round of the watcher. The settling wait ends early when the workers are told to stop.
void WatchWindow(Runtime& rt, platform::WindowSystem& window);

}  // namespace ruvo
