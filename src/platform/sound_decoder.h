// Decoders for the sound files a game carries: RIFF WAV (PCM of 8, 16, 24 or 32 bits and float of
// 32 or 64 bits, in plain or extensible format chunks) and Ogg Vorbis. Every sample becomes 16-bit:
// wider ones are rounded to the nearest 16-bit value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ruvo::platform {

// Interleaved signed 16-bit samples, one or two channels.
struct DecodedSound {
  std::uint32_t sampleRate = 0;
  std::uint16_t channelCount = 0;
  std::vector<std::int16_t> samples;

  std::size_t FrameCount() const { return channelCount == 0 ? 0 : samples.size() / channelCount; }
};

// Higher sample rates are taken for damaged headers.
constexpr long kMaxSoundSampleRate = 384'000;

// nullopt when the bytes are not a well-formed file of that kind (or hold no sound at all).
std::optional<DecodedSound> DecodeWav(std::span<const std::uint8_t> bytes);
std::optional<DecodedSound> DecodeOggVorbis(std::span<const std::uint8_t> bytes);

// Picks the decoder by the file's magic ("RIFF" or "OggS").
std::optional<DecodedSound> DecodeSound(std::span<const std::uint8_t> bytes);

}  // namespace ruvo::platform
