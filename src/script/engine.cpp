#include "script/engine.h"

#include "graphics/effect_worker.h"

namespace ruvo {

Engine::Engine(ClockSource& clockSource)
    : clockSource(clockSource),
      leftClickClock(clockSource),
      rightClickClock(clockSource),
      middleClickClock(clockSource),
      mouseSpeedClock(clockSource),
      mainClock(clockSource),
      displayManager(DisplayLinks{drawLock, presentLock, presenter, mainClock, effectClock, workers,
                                  presentation, layout, scriptWake},
                     clockSource),
      effectClock(clockSource) {
  displayManager.mainProcessFastForward = [this] {
    return input.skipActive.load() != 0 || msgWnd.textFastForward.load() != 0;
  };
}

Engine::~Engine() {
  CloseVideoWindow(videoWindow);
  StopEffectWorkers(displayManager);
}

}  // namespace ruvo
