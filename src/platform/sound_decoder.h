// Decoders for the sound files a game carries: RIFF WAV (PCM of 8, 16, 24 or 32 bits and float of
// 32 or 64 bits, in plain or extensible format chunks) and Ogg Vorbis. Every sample becomes 16-bit:
// wider ones are rounded to the nearest 16-bit value.
#pragma once

#include <cstddef>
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
// Longer sounds (25 minutes at 44.1 kHz) are refused: a few bytes of Vorbis can stand for thousands
// of samples, and a decoded sound is held in memory whole.
constexpr std::size_t kMaxSoundFrames = std::size_t{1} << 26;

// nullopt when the bytes are not a well-formed file of that kind, hold no sound at all or more
// than `maxFrames` frames.
std::optional<DecodedSound> DecodeWav(std::span<const std::uint8_t> bytes,
                                      std::size_t maxFrames = kMaxSoundFrames);
std::optional<DecodedSound> DecodeOggVorbis(std::span<const std::uint8_t> bytes,
                                            std::size_t maxFrames = kMaxSoundFrames);

// Picks the decoder by the file's magic ("RIFF" or "OggS").
std::optional<DecodedSound> DecodeSound(std::span<const std::uint8_t> bytes);

}  // namespace ruvo::platform
