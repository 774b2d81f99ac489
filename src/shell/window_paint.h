// Painting the main window when it needs its picture again.
#pragma once

namespace ruvo {

struct Runtime;

// On the user-interface thread; takes presentLock.
void PaintMainWindow(Runtime& rt);

}  // namespace ruvo
