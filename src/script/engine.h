// The running game below the shell: the groups of program-wide state, then the shared service
// objects in the order start-up builds them (they are destroyed in reverse). The shell's Runtime
// is built on it; the script VM, the commands and the workers are handed it or the groups they use.
// Each group says which lock guards it, or that its fields are atomic.
#pragma once

#include "base/clock.h"
#include "base/counted_lock.h"
#include "base/wake_signal.h"
#include "base/worker_protocol.h"
#include "graphics/display_manager.h"
#include "graphics/font_manager.h"
#include "graphics/image_manager.h"
#include "graphics/presentation_settings.h"
#include "graphics/presenter.h"
#include "graphics/window_layout.h"
#include "media/audio_manager.h"
#include "media/video_window.h"
#include "platform/files.h"
#include "platform/window.h"
#include "script/button_state.h"
#include "script/choice_state.h"
#include "script/debug/debug_state.h"
#include "script/display_mode_switcher.h"
#include "script/exit_state.h"
#include "script/indicator_state.h"
#include "script/input_state.h"
#include "script/message_window_state.h"
#include "script/resource_files.h"
#include "script/scheduler_state.h"
#include "script/system_config.h"
#include "script/text_box_list.h"
#include "script/window_requests.h"

namespace ruvo {

class MenuSettingsHost;

struct Engine {
  // `clockSource` drives the program's own clocks (the input, main, frame and effect clocks).
  explicit Engine(ClockSource& clockSource = SystemClockSource());
  // Closes the video window and ends the effect workers first, while everything they use (the
  // presenter, the mixer, the display manager) still stands.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Where the program's own clocks take their time from, with the clock settings.
  ClockSource& clockSource;
  // Fixed once start-up has set them: the configuration, the game and save folders.
  GameConfig config;
  platform::Path gameFolder;
  platform::Path saveFolderPath;
  // Owner of the message boxes; set while the window system runs.
  platform::WindowSystem* mainWindow = nullptr;
  // The requests only the shell can carry out; refused until the shell hands its own.
  NoWindowRequests noWindowRequests;
  WindowRequests* windowRequests = &noWindowRequests;
  // The settings of the global save that only the shell applies; none without a shell.
  MenuSettingsHost* menuSettings = nullptr;

  Workers workers;
  // The script thread sleeps on it while every process waits; whatever a waiting command waits for
  // notifies it when it happens (input, an interrupt or request, an effect or a sound ending).
  WakeSignal scriptWake;
  StopWake scriptStopWake{workers, scriptWake};
  InputState input{inputLock, scriptWake};
  StopWake windowStopWake{workers, input.windowWake};
  ButtonState buttons;
  MessageWindowState msgWnd;
  IndicatorState indicators;
  ChoiceState choices;
  SchedulerState sched;
  ExitState exit;
  DebugState debug;
  ResourceFiles resources;
  PresentationSettings presentation;
  WindowLayout layout;

  // The shared service objects, in the order start-up builds them. Lock order wherever two counted
  // locks are held: inputLock, then drawLock, then presentLock.
  CountedLock audioLock;    // the audio channels (audioManager)
  CountedLock drawLock;     // display objects, CG buffers, masks, the frame (displayManager)
  CountedLock presentLock;  // the present, after drawLock
  CountedLock inputLock;    // the key table and the buttons (input, buttons)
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
  AudioManager audioManager{audioLock, &scriptWake};
  Presenter presenter;
  DisplayManager displayManager;
  Clock effectClock;
};

}  // namespace ruvo
