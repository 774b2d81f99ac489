/*
 * Opens the default audio device, whose SDL thread pulls samples from the mixer until the returned
 * object, owner of the device and one audio-subsystem reference, is destroyed.
 */
#include "platform/sdl/sdl_sound_output.h"

#include <SDL.h>

namespace ruvo::platform {
namespace {

constexpr Uint16 kBufferFrames = 1024;

void FillFromMixer(void* mixer, Uint8* stream, int length) {
  // SDL counts bytes, the span 16-bit samples: 4096 bytes make 2048 samples, or 1024 stereo
  // frames.
  static_cast<SoundMixer*>(mixer)->Mix(
      {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

class SdlSoundOutput final : public SoundOutput {
 public:
  explicit SdlSoundOutput(SDL_AudioDeviceID device) : device_(device) {
    SDL_PauseAudioDevice(device_, 0);
  }
  ~SdlSoundOutput() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  const SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<SoundOutput> OpenSdlSoundOutput(SoundMixer& mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(mixer.OutputRate());
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kBufferFrames;
  wanted.callback = FillFromMixer;
  // The device keeps this address, so the mixer must outlive the returned output.
  wanted.userdata = &mixer;
  // With no changes allowed, SDL converts for the hardware itself and the callback keeps the
  // wanted format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlSoundOutput>(device);
}

}  // namespace ruvo::platform
