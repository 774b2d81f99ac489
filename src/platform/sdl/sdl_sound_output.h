// The sound card through an SDL audio device (stereo, signed 16-bit, at the mixer's rate).
#pragma once

#include <memory>

#include "platform/sound_output.h"

namespace ruvo::platform {

// nullptr when SDL has no audio device to open.
std::unique_ptr<SoundOutput> OpenSdlSoundOutput(SoundMixer& mixer);

}  // namespace ruvo::platform
