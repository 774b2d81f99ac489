#include <bit>
#include <cstring>
#include <limits>

#include "base/little_endian.h"
#include "platform/sound_decoder.h"

namespace ruvo::platform {
namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kFloatFormat = 3;
constexpr std::uint16_t kExtensibleFormat = 0xFFFE;
// The sub-format of an extensible format chunk is a GUID whose first two bytes are the format code
// and whose other fourteen are always these.
constexpr std::uint8_t kSubFormatTail[14] = {0, 0, 0,    0, 0x10, 0,    0x80,
                                             0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr std::size_t kExtensibleChunkSize = 40;
constexpr std::size_t kSubFormatAt = 24;

using SampleReader = std::int16_t (*)(const std::uint8_t*);

struct WavFormat {
  std::uint16_t channelCount = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  SampleReader readSample = nullptr;
};

// A 32-bit sample rounded to the nearest 16-bit one (halves upwards), the top clipped.
std::int16_t RoundTo16(std::int32_t sample) {
  if (sample > std::numeric_limits<std::int32_t>::max() - 0x8000) return 32767;
  return static_cast<std::int16_t>((sample + 0x8000) >> 16);
}

// -1.0..1.0 to a 32-bit sample, rounded half away from zero; beyond the range clipped, NaN silent.
std::int32_t FloatTo32(double value) {
  if (value != value) return 0;
  const double scaled = value * 2147483648.0;
  if (scaled >= 2147483647.5) return std::numeric_limits<std::int32_t>::max();
  if (scaled <= -2147483648.5) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

std::int16_t ReadPcm8(const std::uint8_t* p) {
  return static_cast<std::int16_t>((p[0] - 128) << 8);
}
std::int16_t ReadPcm16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadLe16(p)); }
std::int16_t ReadPcm24(const std::uint8_t* p) {
  const std::uint32_t high = p[0] << 8 | p[1] << 16 | static_cast<std::uint32_t>(p[2]) << 24;
  return RoundTo16(static_cast<std::int32_t>(high));
}
std::int16_t ReadPcm32(const std::uint8_t* p) {
  return RoundTo16(static_cast<std::int32_t>(ReadLe32(p)));
}
std::int16_t ReadFloat32(const std::uint8_t* p) {
  return RoundTo16(FloatTo32(std::bit_cast<float>(ReadLe32(p))));
}
std::int16_t ReadFloat64(const std::uint8_t* p) {
  return RoundTo16(FloatTo32(std::bit_cast<double>(ReadLe64(p))));
}

// Integer samples of 8 (unsigned), 16, 24 and 32 bits; float samples of 32 and 64 bits.
SampleReader ReaderFor(std::uint16_t formatCode, std::uint16_t bits) {
  struct Reader {
    std::uint16_t formatCode, bits;
    SampleReader read;
  };
  static constexpr Reader kReaders[] = {
      {kPcmFormat, 8, ReadPcm8},   {kPcmFormat, 16, ReadPcm16},     {kPcmFormat, 24, ReadPcm24},
      {kPcmFormat, 32, ReadPcm32}, {kFloatFormat, 32, ReadFloat32}, {kFloatFormat, 64, ReadFloat64},
  };
  for (const Reader& reader : kReaders) {
    if (reader.formatCode == formatCode && reader.bits == bits) return reader.read;
  }
  return nullptr;
}

// The format code, for an extensible chunk the one of its sub-format; nullopt for an extensible
// chunk that is too short or whose sub-format is no format code.
std::optional<std::uint16_t> FormatCode(std::span<const std::uint8_t> chunk) {
  const std::uint16_t code = ReadLe16(chunk.data());
  if (code != kExtensibleFormat) return code;
  if (chunk.size() < kExtensibleChunkSize ||
      std::memcmp(chunk.data() + kSubFormatAt + 2, kSubFormatTail, sizeof kSubFormatTail) != 0) {
    return std::nullopt;
  }
  return ReadLe16(chunk.data() + kSubFormatAt);
}

std::optional<WavFormat> ParseFormatChunk(std::span<const std::uint8_t> chunk) {
  if (chunk.size() < 16) return std::nullopt;
  const std::optional<std::uint16_t> code = FormatCode(chunk);
  if (!code) return std::nullopt;
  WavFormat format{ReadLe16(chunk.data() + 2), ReadLe32(chunk.data() + 4),
                   ReadLe16(chunk.data() + 14)};
  format.readSample = ReaderFor(*code, format.bitsPerSample);
  const bool channelsOk = format.channelCount == 1 || format.channelCount == 2;
  if (!channelsOk || format.readSample == nullptr || format.sampleRate == 0 ||
      format.sampleRate > kMaxSoundSampleRate) {
    return std::nullopt;
  }
  return format;
}

std::vector<std::int16_t> ConvertSamples(const WavFormat& format,
                                         std::span<const std::uint8_t> data) {
  const std::size_t sampleBytes = format.bitsPerSample / 8u;
  const std::size_t sampleCount =
      data.size() / (format.channelCount * sampleBytes) * format.channelCount;
  std::vector<std::int16_t> samples(sampleCount);
  for (std::size_t i = 0; i < sampleCount; ++i)
    samples[i] = format.readSample(data.data() + i * sampleBytes);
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
