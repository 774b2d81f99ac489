// Requests of the worker threads to the main window, handled on the user-interface thread.
#pragma once

namespace ruvo {

void RequestShowCursor();
void RequestHideCursor();

}  // namespace ruvo
