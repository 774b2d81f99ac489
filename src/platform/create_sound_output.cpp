/*
 * Opens the output that plays the mixer: the headless one when IsHeadless() holds, the SDL one
 * otherwise.
 */
#include "platform/headless/headless_sound_output.h"
#include "platform/headless_log.h"
#include "platform/sdl/sdl_sound_output.h"
#include "platform/sound_output.h"

namespace ruvo::platform {

std::unique_ptr<SoundOutput> OpenSoundOutput(SoundMixer& mixer) {
  if (IsHeadless()) return OpenHeadlessSoundOutput(mixer);
  return OpenSdlSoundOutput(mixer);
}

}  // namespace ruvo::platform
