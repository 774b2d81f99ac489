/*
 * Wires the shared state and services together: the constructor gives the display manager its
 * links and callbacks into input, configuration and resources, and the destructor stops the video
 * window and the effect workers before members go.
 */
#include "script/engine.h"

#include "graphics/effect_worker.h"
#include "script/resource_files.h"

namespace ruvo {

// Members are built in declaration order, so effectClock does not exist yet when displayManager
// receives it; it may be bound there but not read.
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
  // The callbacks capture this, which stays valid because an Engine cannot be copied.
  displayManager.mainProcessFastForward = [this] {
    return input.skipActive.load() != 0 || msgWnd.textFastForward.load() != 0;
  };
  AnimationServices& animation = displayManager.animation.services;
  animation.imageManager = &imageManager;
  animation.skipModeOn = [this] { return input.skipOn.load() != 0; };
  animation.resolvePack = [this](std::string_view name) -> std::optional<FramePackLocation> {
    const ResolvedResource file =
        ResolveResourceFile(resources, ResourceFolder::Ani,
                            ResourceFolderName(config.systemConfig, ResourceFolder::Ani), name);
    if (file.path.empty()) return std::nullopt;
    FramePackLocation pack{file.path, file.offset, std::nullopt};
    // A size is given only for a pack inside an archive; for a loose file it stays empty.
    if (file.inArchive) pack.size = file.size;
    return pack;
  };
  animation.clockSettings = &clockSource.settings;
}

Engine::~Engine() {
  CloseVideoWindow(videoWindow);
  StopEffectWorkers(displayManager);
}

}  // namespace ruvo
