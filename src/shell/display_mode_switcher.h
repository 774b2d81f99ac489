// Switches the display mode for full screen and restores the desktop's mode at exit.
#pragma once

namespace ruvo {

class DisplayModeSwitcher {};

}  // namespace ruvo
