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

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& reader = *static_cast<MemoryReader*>(source);
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.at)
                                                : static_cast<ogg_int64_t>(reader.bytes.size());
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(reader.bytes.size())) return -1;
  reader.at = static_cast<std::size_t>(target);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

// Appends the stream's samples, keeping the first two channels; a damaged page ends the sound.
void ReadAllSamples(OggVorbis_File& file, int sourceChannels, DecodedSound& sound) {
  std::int16_t samples[4096];
  int section = 0;
  while (true) {
    const long got =
        ov_read(&file, reinterpret_cast<char*>(samples), sizeof samples, 0, 2, 1, &section);
    if (got == OV_HOLE) continue;
    if (got <= 0) return;
    const vorbis_info* info = ov_info(&file, section);
    if (info == nullptr || info->channels != sourceChannels) return;
    const std::size_t frames = static_cast<std::size_t>(got) / (2u * sourceChannels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
      for (int channel = 0; channel < sound.channelCount; ++channel) {
        sound.samples.push_back(samples[frame * sourceChannels + channel]);
      }
    }
  }
}

}  // namespace

std::optional<DecodedSound> DecodeOggVorbis(std::span<const std::uint8_t> bytes) {
  MemoryReader reader{bytes};
  const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
  std::optional<DecodedSound> result;
  const vorbis_info* info = ov_info(&file, -1);
  if (info != nullptr && info->channels > 0 && info->rate > 0 &&
      info->rate <= kMaxSoundSampleRate) {
    DecodedSound sound{static_cast<std::uint32_t>(info->rate),
                       static_cast<std::uint16_t>(std::min(info->channels, 2)),
                       {}};
    ReadAllSamples(file, info->channels, sound);
    if (sound.FrameCount() > 0) result = std::move(sound);
  }
  ov_clear(&file);
  return result;
}

}  // namespace ruvo::platform
