// The main window's procedure: it runs on the user-interface thread for every event of the window.
// It records keys, mouse buttons and the wheel into the input tables, hands a close to the script,
// carries out the system menu and forwards painting, sizing and display changes.
#pragma once

#include "platform/window.h"

namespace ruvo {

struct Runtime;

void MainWindowProc(Runtime& rt, platform::WindowSystem& window,
                    const platform::WindowEvent& event);

}  // namespace ruvo
