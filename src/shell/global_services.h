// The global service objects. They are built in this order before the entry function runs and
// destroyed in the reverse order after it returns (all are defined in one file for that reason).
#pragma once

#include "graphics/display_manager.h"
#include "graphics/font_manager.h"
#include "graphics/image_manager.h"
#include "graphics/presenter.h"
#include "media/audio_manager.h"
#include "media/video_window.h"
#include "shell/clock.h"
#include "shell/counted_lock.h"
#include "shell/display_mode_switcher.h"
#include "shell/text_box_list.h"

namespace ruvo {

extern CountedLock audioLock;
extern CountedLock drawLock;
extern CountedLock presentLock;
extern CountedLock inputLock;
extern Clock leftClickClock;
extern Clock rightClickClock;
extern Clock middleClickClock;
extern Clock mouseSpeedClock;
extern Clock mainClock;
extern DisplayModeSwitcher displayModeSwitcher;
extern ImageManager imageManager;
extern TextBoxList textBoxList;
extern FontManager fontManager;
extern VideoWindow videoWindow;
extern AudioManager audioManager;
extern Presenter presenter;
extern DisplayManager displayManager;
extern Clock effectClock;

}  // namespace ruvo
