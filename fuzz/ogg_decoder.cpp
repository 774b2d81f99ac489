// Ogg Vorbis sounds with the input as the whole file, through libvorbisfile and our memory reader.
#include <cstddef>
#include <cstdint>

#include "platform/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto sound = ruvo::platform::DecodeOggVorbis(std::span(data, size));
  if (!sound) return 0;
  if (sound->channelCount < 1 || sound->channelCount > 2 ||
      sound->samples.size() % sound->channelCount != 0 || sound->sampleRate == 0 ||
      sound->sampleRate > ruvo::platform::kMaxSoundSampleRate) {
    __builtin_trap();
  }
  return 0;
}
