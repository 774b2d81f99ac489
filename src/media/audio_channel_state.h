// Channel changes shared by the play requests and the fade thread (the caller holds audioLock).
#pragma once

#include "media/audio_manager.h"

namespace ruvo {

// The channel no longer has a sound: names emptied, offset and size 0, not playing.
inline void ForgetSound(AudioChannel& channel) {
  channel.file[0] = '\0';
  channel.displayName[0] = '\0';
  channel.offset = 0;
  channel.size = 0;
  channel.playing = false;
}

// Stops and releases the player's sound and leaves the player empty.
inline void ReleasePlayer(AudioPlayer& player) {
  if (player.instance) {
    player.instance->Stop();
    player.instance.reset();
  }
  player.volume = 0;
  player.targetVolume = 0;
  player.stopping = false;
  player.started = false;
}

}  // namespace ruvo
