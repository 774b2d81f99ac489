// Sound files (RIFF WAV or Ogg Vorbis, told apart by their magic) through the sound decoders.
#include <cstddef>
#include <cstdint>

#include "platform/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ruvo::platform::DecodeSound(std::span<const std::uint8_t>(data, size));
  return 0;
}
