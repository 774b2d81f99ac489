// Where the mixed sound goes: the sound card, or (headless) a clock that moves the mix on in real
// time without a sound, so that sounds still end after their length.
#pragma once

#include <memory>

#include "platform/sound_mixer.h"

namespace ruvo::platform {

// Pulls from the mixer until destroyed.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
};

// nullptr when no output can be opened.
std::unique_ptr<SoundOutput> OpenSoundOutput(SoundMixer& mixer);

}  // namespace ruvo::platform
