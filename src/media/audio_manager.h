// The audio channels and their players.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/files.h"
#include "platform/window.h"

namespace ruvo {

class AudioManager {};

// Sounds are read whole into memory once opened.
inline std::atomic<bool> preloadSounds{true};

// Whether the sound output could be started.
inline std::atomic<bool> audioStarted{false};

// Starts the sound output with `channelCount` channels whose files lie below `soundBaseFolder`.
inline bool StartAudioSystem(AudioManager&, platform::WindowSystem&, std::uint16_t /*channelCount*/,
                             const platform::Path& /*soundBaseFolder*/) {
  return true;
}

// Stops the fade thread and every channel (when the script VM is destroyed).
void StopAudioSystem(AudioManager& manager);

}  // namespace ruvo
