#include "script/engine.h"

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
      effectClock(clockSource) {}

}  // namespace ruvo
