// Mixes the playing sounds into one stereo stream of signed 16-bit samples. The output (a sound
// card, or the headless clock) pulls the stream; sounds are added and controlled by id from any
// thread.
#pragma once

#include <cstdint>
#include <functional>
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

  // `voiceEnded`, when given, is notified whenever a sound reaches its end (not when it is
  // stopped): whoever follows the sounds may sleep until then.
  explicit SoundMixer(std::uint32_t outputRate = kDefaultOutputRate,
                      WakeSignal* voiceEnded = nullptr)
      : outputRate_(outputRate), voiceEnded_(voiceEnded) {}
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
  bool IsVoicePlaying(VoiceId id);
  // Whether a start has played the voice, even if it has ended since: a sound of a few frames can
  // begin and end within one mix.
  bool HasVoicePlayed(VoiceId id);
  bool AnyVoicePlaying();
  // Notified whenever a voice starts: an output that rests while nothing plays sleeps on it.
  WakeSignal& VoiceStarted() { return voiceStarted_; }

  // Fills `stereo` (two samples a frame) with the next frames of every playing voice, summed and
  // clipped to 16 bits.
  void Mix(std::span<std::int16_t> stereo);
  // Moves every playing voice on by `frames` without producing output.
  void Advance(std::size_t frames);

  // For an output without a sound card: with `stepMs` > 0 the mix moves on by itself with the
  // clock `now` (performance-counter values), in whole steps of `stepMs` counted from the moment a
  // voice starts while none plays, and every call of the mixer first moves it on to the last step
  // that has begun. 0 ends that: only Mix and Advance move it.
  void KeepTime(std::uint32_t stepMs, std::function<std::int64_t()> now = {});
  // While it keeps time: moves the mix on to now and returns when the next step begins at which a
  // sound ends by itself, or the next step at all while a stream voice plays (it is pulled at
  // every step); kNoDeadline when none will: nothing plays or every sound repeats endlessly.
  std::int64_t MoveOnToNow();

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

  // The clock of KeepTime; `running` while a voice may play, `start` its first step.
  struct TimeKeeping {
    std::uint32_t stepMs = 0;  // 0: the mix does not keep time
    std::function<std::int64_t()> now;
    bool running = false;
    std::int64_t start = 0;
    std::uint64_t stepsDone = 0;
  };
  // Holds the lock with the mix moved on to now; notifies `voiceEnded_` once it lets go.
  class MovedOn;

  // Each true when the sound reached its end.
  bool StepVoice(Voice& voice);
  bool AdvanceLocked(std::size_t frames);
  bool AnyPlayingLocked() const;
  bool MoveOnLocked();
  std::uint64_t FramesDue(std::uint64_t steps) const;
  std::int64_t NextStepDueLocked() const;
  void NotifyEnded(bool ended);
  void AddFrame(const Voice& voice, std::int32_t* left, std::int32_t* right) const;
  static void AddStream(Voice& voice, std::int32_t* sums, std::size_t frames);

  const std::uint32_t outputRate_;
  WakeSignal* const voiceEnded_;
  std::mutex mutex_;  // guards the voices, the last id and the time keeping
  std::map<VoiceId, Voice> voices_;
  VoiceId lastId_ = 0;
  TimeKeeping time_;
  WakeSignal voiceStarted_;
};

}  // namespace ruvo::platform
