// The headless sound output: no sound card, only time. A thread moves the mix on by the frames
// that have passed on the monotonic clock, every 10 ms.
#pragma once

#include <memory>

#include "platform/sound_output.h"

namespace ruvo::platform {

std::unique_ptr<SoundOutput> OpenHeadlessSoundOutput(SoundMixer& mixer);

}  // namespace ruvo::platform
