// Painting the main window when it needs its picture again.
#pragma once

namespace ruvo {

// On the user-interface thread; takes presentLock.
void PaintMainWindow();

}  // namespace ruvo
