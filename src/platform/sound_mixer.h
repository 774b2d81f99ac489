// Mixes the playing sounds into one stereo stream of signed 16-bit samples. The output (a sound
// card, or the headless clock) pulls the stream; sounds are added and controlled by id from any
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "base/wake_signal.h"
#include "platform/sound_decoder.h"
#include "platform/sound_stream.h"

namespace ruvo::platform {

class SoundMixer {
 public:
  using VoiceId = std::uint64_t;
  static constexpr std::uint32_t kDefaultOutputRate = 44'100;

  explicit SoundMixer(std::uint32_t outputRate = kDefaultOutputRate) : outputRate_(outputRate) {}
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  std::uint32_t OutputRate() const { return outputRate_; }

  // A new voice is stopped, at its start, at volume 100.
  VoiceId AddVoice(std::shared_ptr<const DecodedSound> sound);
  // A voice that plays what arrives in `stream` (at the output rate) for as long as it plays; it
  // never ends by itself. Repeat counts and rewinds do not apply to it.
  VoiceId AddStreamVoice(std::shared_ptr<SoundStream> stream);
  void RemoveVoice(VoiceId id);
  // Plays from the current position; the sound plays once and then `repeat` more times, endlessly
  // for -1. A sound that has ended starts again from its beginning.
  void StartVoice(VoiceId id, std::int32_t repeat);
  void StopVoice(VoiceId id);
  void RewindVoice(VoiceId id);
  // 0..100, the share of the sound's own amplitude.
  void SetVoiceVolume(VoiceId id, float volume);
  bool IsVoicePlaying(VoiceId id) const;
  // Whether a start has played the voice, even if it has ended since: a sound of a few frames can
  // begin and end within one mix.
  bool HasVoicePlayed(VoiceId id) const;
  bool AnyVoicePlaying() const;
  // Notified whenever a voice starts: an output that rests while nothing plays sleeps on it.
  WakeSignal& VoiceStarted() { return voiceStarted_; }

  // Fills `stereo` (two samples a frame) with the next frames of every playing voice, summed and
  // clipped to 16 bits.
  void Mix(std::span<std::int16_t> stereo);
  // Moves every playing voice on by `frames` without producing output.
  void Advance(std::size_t frames);

 private:
  struct Voice {
    std::shared_ptr<const DecodedSound> sound;  // null for a stream voice
    std::shared_ptr<SoundStream> stream;
    double position = 0;  // in frames of the sound
    std::int32_t repeatsLeft = 0;
    float gain = 1.0f;
    bool playing = false;
    bool played = false;  // a start found frames to play
  };

  void StepVoice(Voice& voice);
  void AddFrame(const Voice& voice, std::int32_t* left, std::int32_t* right) const;
  static void AddStream(Voice& voice, std::int32_t* sums, std::size_t frames);

  const std::uint32_t outputRate_;
  mutable std::mutex mutex_;
  std::map<VoiceId, Voice> voices_;
  VoiceId lastId_ = 0;
  WakeSignal voiceStarted_;
};

}  // namespace ruvo::platform
