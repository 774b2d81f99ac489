// What the animation threads share with the commands that steer them: the services they need from
// the layers above (the image loader's lock, the skip mode, the animation folder's files, the
// clock settings), and the count of changes after which a sleeping animation thread looks again
// at once instead of at its next frame's time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "graphics/frame_pack.h"
#include "graphics/image_manager.h"

namespace ruvo {

struct AnimationServices {
  ImageManager* imageManager = nullptr;
  // Skip mode is on (the skip key or the script's skip): objects marked skippable hold still.
  std::function<bool()> skipModeOn;
  // A pack of the animation folder by the name a script gave; none when it leads nowhere.
  std::function<std::optional<FramePackLocation>(std::string_view name)> resolvePack;
  // How fast the clocks run (game speed), to sleep the right time until a frame is due.
  const ClockSettings* clockSettings = nullptr;
};

struct AnimationControl {
  // Set by the engine before any animation thread runs; read-only afterwards.
  AnimationServices services;
  // Raised after every change an animation thread should see at once (NotifyAnimationChange).
  std::atomic<std::uint32_t> changeCount{0};
  // The looks the running animation threads have taken, each counted before it reads the clock:
  // shows how often they wake.
  std::atomic<std::uint64_t> cycles{0};
};

}  // namespace ruvo
