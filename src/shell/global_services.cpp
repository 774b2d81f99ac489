/*
 * Defines the program-wide locks, clocks and managers in one translation unit; a later object may
 * rely on an earlier one while constructed or destroyed, so keep the order.
 */
#include "shell/global_services.h"

namespace ruvo {

// Definition order is construction order.
CountedLock audioLock;
CountedLock drawLock;
CountedLock presentLock;
CountedLock inputLock;
Clock leftClickClock;
Clock rightClickClock;
Clock middleClickClock;
Clock mouseSpeedClock;
Clock mainClock;
DisplayModeSwitcher displayModeSwitcher;
ImageManager imageManager;
TextBoxList textBoxList;
FontManager fontManager;
VideoWindow videoWindow;
AudioManager audioManager;
Presenter presenter;
DisplayManager displayManager;
Clock effectClock;

}  // namespace ruvo
