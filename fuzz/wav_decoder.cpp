// RIFF WAV sounds with the input as the whole file: a decoded sound has whole frames, one or two
// channels and a sample rate in range, and no more samples than the file has bytes.
#include <cstddef>
#include <cstdint>

#include "platform/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto sound = ruvo::platform::DecodeWav(std::span(data, size));
  if (!sound) return 0;
  if (sound->channelCount < 1 || sound->channelCount > 2 || sound->samples.size() > size ||
      sound->samples.size() % sound->channelCount != 0 || sound->sampleRate == 0 ||
      sound->sampleRate > ruvo::platform::kMaxSoundSampleRate) {
    __builtin_trap();
  }
  return 0;
}
