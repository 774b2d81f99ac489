#include "platform/sound_mixer.h"

#include <algorithm>

namespace ruvo::platform {
namespace {

constexpr std::size_t kMixChunkFrames = 256;

}  // namespace

SoundMixer::VoiceId SoundMixer::AddVoice(std::shared_ptr<const DecodedSound> sound) {
  const std::lock_guard lock(mutex_);
  voices_[++lastId_].sound = std::move(sound);
  return lastId_;
}

SoundMixer::VoiceId SoundMixer::AddStreamVoice(std::shared_ptr<SoundStream> stream) {
  const std::lock_guard lock(mutex_);
  voices_[++lastId_].stream = std::move(stream);
  return lastId_;
}

void SoundMixer::RemoveVoice(VoiceId id) {
  const std::lock_guard lock(mutex_);
  voices_.erase(id);
}

void SoundMixer::StartVoice(VoiceId id, std::int32_t repeat) {
  bool started = false;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = voices_.find(id); found != voices_.end()) {
      found->second.repeatsLeft = repeat;
      found->second.playing =
          found->second.stream != nullptr || found->second.sound->FrameCount() > 0;
      found->second.played = found->second.played || found->second.playing;
      started = found->second.playing;
    }
  }
  if (started) voiceStarted_.Notify();
}

void SoundMixer::StopVoice(VoiceId id) {
  const std::lock_guard lock(mutex_);
  if (const auto found = voices_.find(id); found != voices_.end()) found->second.playing = false;
}

void SoundMixer::RewindVoice(VoiceId id) {
  const std::lock_guard lock(mutex_);
  if (const auto found = voices_.find(id); found != voices_.end()) found->second.position = 0;
}

void SoundMixer::SetVoiceVolume(VoiceId id, float volume) {
  const std::lock_guard lock(mutex_);
  if (const auto found = voices_.find(id); found != voices_.end()) {
    found->second.gain = std::clamp(volume, 0.0f, 100.0f) / 100.0f;
  }
}

bool SoundMixer::IsVoicePlaying(VoiceId id) const {
  const std::lock_guard lock(mutex_);
  const auto found = voices_.find(id);
  return found != voices_.end() && found->second.playing;
}

bool SoundMixer::HasVoicePlayed(VoiceId id) const {
  const std::lock_guard lock(mutex_);
  const auto found = voices_.find(id);
  return found != voices_.end() && found->second.played;
}

bool SoundMixer::AnyVoicePlaying() const {
  const std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [](const auto& entry) { return entry.second.playing; });
}

// What the stream holds of the next `frames` frames, at the voice's gain; the rest is silence.
void SoundMixer::AddStream(Voice& voice, std::int32_t* sums, std::size_t frames) {
  std::int16_t pulled[2 * kMixChunkFrames];
  const std::size_t got = voice.stream->Pull({pulled, 2 * std::min(frames, kMixChunkFrames)});
  for (std::size_t i = 0; i < 2 * got; ++i) {
    sums[i] += static_cast<std::int32_t>(static_cast<float>(pulled[i]) * voice.gain);
  }
}

// Linear interpolation between neighbouring frames; a mono sound feeds both sides.
void SoundMixer::AddFrame(const Voice& voice, std::int32_t* left, std::int32_t* right) const {
  const DecodedSound& sound = *voice.sound;
  const std::size_t frames = sound.FrameCount();
  const auto first = static_cast<std::size_t>(voice.position);
  const std::size_t second = std::min(first + 1, frames - 1);
  const double fraction = voice.position - static_cast<double>(first);
  const std::size_t channels = sound.channelCount;
  for (std::size_t side = 0; side < 2; ++side) {
    const std::size_t channel = std::min(side, channels - 1);
    const double a = sound.samples[first * channels + channel];
    const double b = sound.samples[second * channels + channel];
    const double value = (a + (b - a) * fraction) * voice.gain;
    *(side == 0 ? left : right) += static_cast<std::int32_t>(value);
  }
}

void SoundMixer::StepVoice(Voice& voice) {
  const auto frames = static_cast<double>(voice.sound->FrameCount());
  voice.position += static_cast<double>(voice.sound->sampleRate) / outputRate_;
  if (voice.position < frames) return;
  if (voice.repeatsLeft == 0) {
    voice.playing = false;
    voice.position = 0;
    return;
  }
  if (voice.repeatsLeft > 0) --voice.repeatsLeft;
  voice.position = std::max(0.0, voice.position - frames);
}

void SoundMixer::Mix(std::span<std::int16_t> stereo) {
  const std::lock_guard lock(mutex_);
  std::int32_t sums[2 * kMixChunkFrames];
  for (std::size_t start = 0; start + 1 < stereo.size(); start += 2 * kMixChunkFrames) {
    const std::size_t frames = std::min(kMixChunkFrames, (stereo.size() - start) / 2);
    std::fill_n(sums, 2 * frames, 0);
    for (auto& [id, voice] : voices_) {
      if (voice.stream != nullptr) {
        if (voice.playing) AddStream(voice, sums, frames);
        continue;
      }
      for (std::size_t frame = 0; frame < frames && voice.playing; ++frame) {
        AddFrame(voice, &sums[2 * frame], &sums[2 * frame + 1]);
        StepVoice(voice);
      }
    }
    for (std::size_t i = 0; i < 2 * frames; ++i) {
      stereo[start + i] = static_cast<std::int16_t>(std::clamp(sums[i], -32768, 32767));
    }
  }
  if (stereo.size() % 2 != 0) stereo.back() = 0;
}

void SoundMixer::Advance(std::size_t frames) {
  const std::lock_guard lock(mutex_);
  for (auto& [id, voice] : voices_) {
    if (voice.stream != nullptr) {
      if (voice.playing) voice.stream->Skip(frames);
      continue;
    }
    for (std::size_t frame = 0; frame < frames && voice.playing; ++frame) StepVoice(voice);
  }
}

}  // namespace ruvo::platform
