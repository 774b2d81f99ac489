// The headless sound output: no sound card, only time. The mixer keeps time by itself in steps of
// 10 ms on the monotonic clock; a thread wakes at the steps at which a sound ends, so that whoever
// follows the sounds learns of it then, and at every step while a stream voice (a video's sound)
// plays, which is pulled as a sound card would.
#pragma once

#include <memory>

#include "platform/sound_output.h"

namespace ruvo::platform {

std::unique_ptr<SoundOutput> OpenHeadlessSoundOutput(SoundMixer& mixer);

}  // namespace ruvo::platform
