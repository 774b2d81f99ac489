#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/sound_decoder.h"

namespace ruvo::platform {
namespace {

// The bytes of the file in memory, read by the decoder through its callbacks.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

std::size_t ReadMemory(void* target, std::size_t size, std::size_t count, void* source) {
  auto& reader = *static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const std::size_t items = std::min(count, (reader.bytes.size() - reader.at) / size);
  std::memcpy(target, reader.bytes.data() + reader.at, items * size);
  reader.at += items * size;
  return items;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

// Appends the stream's samples, keeping the first two channels; a damaged page ends the sound.
// False for a sound longer than `maxFrames`.
bool ReadAllSamples(OggVorbis_File& file, int sourceChannels, std::size_t maxFrames,
                    DecodedSound& sound) {
  std::int16_t samples[4096];
  int section = 0;
  while (true) {
    const long got =
        ov_read(&file, reinterpret_cast<char*>(samples), sizeof samples, 0, 2, 1, &section);
    if (got == OV_HOLE) continue;
    if (got <= 0) return true;
    const vorbis_info* info = ov_info(&file, section);
    if (info == nullptr || info->channels != sourceChannels) return true;
    const std::size_t frames = static_cast<std::size_t>(got) / (2u * sourceChannels);
    if (sound.FrameCount() + frames > maxFrames) return false;
    for (std::size_t frame = 0; frame < frames; ++frame) {
      for (int channel = 0; channel < sound.channelCount; ++channel) {
        sound.samples.push_back(samples[frame * sourceChannels + channel]);
      }
    }
  }
}

}  // namespace

std::optional<DecodedSound> DecodeOggVorbis(std::span<const std::uint8_t> bytes,
                                            std::size_t maxFrames) {
  MemoryReader reader{bytes};
  // Read from the start to the end, never sought: the whole sound is decoded in order anyway, and
  // opening a seekable stream walks every chained link first (where libvorbisfile also leaks on
  // damaged files).
  const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, TellMemory};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
  std::optional<DecodedSound> result;
  const vorbis_info* info = ov_info(&file, -1);
  if (info != nullptr && info->channels > 0 && info->rate > 0 &&
      info->rate <= kMaxSoundSampleRate) {
    DecodedSound sound{static_cast<std::uint32_t>(info->rate),
                       static_cast<std::uint16_t>(std::min(info->channels, 2)),
                       {}};
    if (ReadAllSamples(file, info->channels, maxFrames, sound) && sound.FrameCount() > 0)
      result = std::move(sound);
  }
  ov_clear(&file);
  return result;
}

}  // namespace ruvo::platform
