#include <cstring>

#include "platform/little_endian.h"
#include "platform/sound_decoder.h"

namespace ruvo::platform {
namespace {

constexpr std::uint16_t kPcmFormat = 1;

struct WavFormat {
  std::uint16_t channelCount = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
};

std::optional<WavFormat> ParseFormatChunk(std::span<const std::uint8_t> chunk) {
  if (chunk.size() < 16 || ReadLe16(chunk.data()) != kPcmFormat) return std::nullopt;
  WavFormat format{ReadLe16(chunk.data() + 2), ReadLe32(chunk.data() + 4),
                   ReadLe16(chunk.data() + 14)};
  const bool channelsOk = format.channelCount == 1 || format.channelCount == 2;
  const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16;
  if (!channelsOk || !bitsOk || format.sampleRate == 0 || format.sampleRate > kMaxSoundSampleRate) {
    return std::nullopt;
  }
  return format;
}

std::vector<std::int16_t> ConvertSamples(const WavFormat& format,
                                         std::span<const std::uint8_t> data) {
  const std::size_t frameBytes = format.channelCount * (format.bitsPerSample / 8u);
  const std::size_t sampleCount = data.size() / frameBytes * format.channelCount;
  std::vector<std::int16_t> samples(sampleCount);
  for (std::size_t i = 0; i < sampleCount; ++i) {
    samples[i] = format.bitsPerSample == 8
                     ? static_cast<std::int16_t>((data[i] - 128) << 8)
                     : static_cast<std::int16_t>(ReadLe16(data.data() + 2 * i));
  }
  return samples;
}

}  // namespace

// Walks the chunks after "RIFF....WAVE"; every chunk size is checked against the bytes left, and a
// data chunk that claims more than the file holds is cut to what is there.
std::optional<DecodedSound> DecodeWav(std::span<const std::uint8_t> bytes, std::size_t maxFrames) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::optional<WavFormat> format;
  std::size_t at = 12;
  while (bytes.size() - at >= 8) {
    const std::uint8_t* header = bytes.data() + at;
    const std::size_t left = bytes.size() - at - 8;
    const std::size_t size = std::min<std::size_t>(ReadLe32(header + 4), left);
    const std::span<const std::uint8_t> body = bytes.subspan(at + 8, size);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      format = ParseFormatChunk(body);
      if (!format) return std::nullopt;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!format) return std::nullopt;
      const std::size_t frameBytes = format->channelCount * (format->bitsPerSample / 8u);
      if (body.size() / frameBytes > maxFrames) return std::nullopt;
      DecodedSound sound{format->sampleRate, format->channelCount, ConvertSamples(*format, body)};
      if (sound.FrameCount() == 0) return std::nullopt;
      return sound;
    }
    at += 8 + size + (size & 1);
    if (at > bytes.size()) break;
  }
  return std::nullopt;
}

std::optional<DecodedSound> DecodeSound(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOggVorbis(bytes);
  return DecodeWav(bytes);
}

}  // namespace ruvo::platform
