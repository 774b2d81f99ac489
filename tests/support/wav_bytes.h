// Builds RIFF WAV files in memory for the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ruvo::testing {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutChunk(std::vector<std::uint8_t>& out, const char* id,
                     const std::vector<std::uint8_t>& body) {
  out.insert(out.end(), id, id + 4);
  PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) out.push_back(0);
}

inline std::vector<std::uint8_t> FormatChunk(std::uint16_t format, std::uint16_t channels,
                                             std::uint32_t rate, std::uint16_t bits) {
  std::vector<std::uint8_t> body;
  PutLe(body, format, 2);
  PutLe(body, channels, 2);
  PutLe(body, rate, 4);
  PutLe(body, rate * channels * bits / 8, 4);
  PutLe(body, channels * bits / 8, 2);
  PutLe(body, bits, 2);
  return body;
}

// A WAVE_FORMAT_EXTENSIBLE format chunk whose sub-format is `format` (1 PCM, 3 float).
inline std::vector<std::uint8_t> ExtensibleFormatChunk(std::uint16_t format, std::uint16_t channels,
                                                       std::uint32_t rate, std::uint16_t bits) {
  std::vector<std::uint8_t> body = FormatChunk(0xFFFE, channels, rate, bits);
  PutLe(body, 22, 2);                     // size of the extension
  PutLe(body, bits, 2);                   // valid bits
  PutLe(body, channels == 1 ? 4 : 3, 4);  // speakers: front centre, or front left and right
  PutLe(body, format, 2);
  body.insert(body.end(), {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
  return body;
}

// "RIFF" size "WAVE" followed by the chunks already written into `chunks`.
inline std::vector<std::uint8_t> RiffWave(const std::vector<std::uint8_t>& chunks) {
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
  PutLe(out, static_cast<std::uint32_t>(chunks.size() + 4), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// A 16-bit PCM file of the given interleaved samples.
inline std::vector<std::uint8_t> Pcm16Wav(std::uint32_t rate, std::uint16_t channels,
                                          const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatChunk(1, channels, rate, 16));
  std::vector<std::uint8_t> data;
  for (const std::int16_t sample : samples) PutLe(data, static_cast<std::uint16_t>(sample), 2);
  PutChunk(chunks, "data", data);
  return RiffWave(chunks);
}

// `frames` mono frames of one value.
inline std::vector<std::uint8_t> ConstantWav(std::uint32_t rate, std::size_t frames,
                                             std::int16_t value) {
  return Pcm16Wav(rate, 1, std::vector<std::int16_t>(frames, value));
}

}  // namespace ruvo::testing
