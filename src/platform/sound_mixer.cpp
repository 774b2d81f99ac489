/*
 * Sums the playing voices into clipped stereo, or moves them on without output; both ways keep the
 * same rules for positions and repeats. The calls that control or query a voice first build a
 * MovedOn, which takes the mutex and catches the voices up with the clock, so that a change
 * applies from the current step on. Signals go out after the mutex is released. Clock steps are
 * counted from one start time, and NextStepDueLocked predicts an end with the same arithmetic by
 * which AdvanceLocked later finds it.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/time.h"

namespace ruvo::platform {
namespace {

// Sizes the stack buffers of Mix and AddStream; a longer request is mixed in rounds of this many
// frames.
constexpr std::size_t kMixChunkFrames = 256;
// Sounds that end further ahead than this are taken as never ending (a deadline beyond it would
// overflow the counter).
constexpr double kFarthestEndFrames = 1e12;

// Sound frames that pass in one output frame: a 22050 Hz sound at 44100 Hz output gives 0.5, so
// each of its frames lasts two output frames.
double FramesPerOutputFrame(const DecodedSound& sound, std::uint32_t outputRate) {
  return static_cast<double>(sound.sampleRate) / outputRate;
}

// A sound at `position` of `length` frames moved on by `frames` output frames of `step` sound
// frames each: how often it reached its end (as the frame by frame steps count it) and where it is
// then, inside the sound.
struct AdvancedSound {
  double ends;
  double position;
};

// From position 8 of a 10-frame sound, 15 frames at step 1 reach 23: 2 ends, position 3. Landing
// exactly on the length counts as an end, as in StepVoice. The length must be above zero, which
// StartVoice ensures by not playing an empty sound.
AdvancedSound AdvanceSound(double position, double length, double step, std::size_t frames) {
  const double reached = position + static_cast<double>(frames) * step;
  if (reached < length) return {0, reached};
  const double ends = std::floor(reached / length);
  // Rounding could leave a tiny negative remainder, which must not become a position.
  return {ends, std::max(0.0, reached - ends * length)};
}

}  // namespace

class SoundMixer::MovedOn {
 public:
  explicit MovedOn(SoundMixer& mixer)
      : mixer_(mixer), hold_(mixer.mutex_), ended_(mixer.MoveOnLocked()) {}
  // Unlocks by hand before notifying, so a thread woken by the signal does not run straight into a
  // mutex that is still held.
  ~MovedOn() {
    hold_.unlock();
    mixer_.NotifyEnded(ended_);
  }
  MovedOn(const MovedOn&) = delete;
  MovedOn& operator=(const MovedOn&) = delete;

 private:
  SoundMixer& mixer_;
  // Must stay declared before ended_: members are initialised in this order, and MoveOnLocked
  // needs the lock already held.
  std::unique_lock<std::mutex> hold_;
  const bool ended_;
};

SoundMixer::VoiceId SoundMixer::AddVoice(std::shared_ptr<const DecodedSound> sound) {
  const MovedOn moved(*this);
  // Ids count up from 1 and are not handed out again, so an id kept after RemoveVoice finds
  // nothing instead of another voice.
  voices_[++lastId_].sound = std::move(sound);
  return lastId_;
}

SoundMixer::VoiceId SoundMixer::AddStreamVoice(std::shared_ptr<SoundStream> stream) {
  const MovedOn moved(*this);
  voices_[++lastId_].stream = std::move(stream);
  return lastId_;
}

void SoundMixer::RemoveVoice(VoiceId id) {
  const MovedOn moved(*this);
  voices_.erase(id);
}

void SoundMixer::StartVoice(VoiceId id, std::int32_t repeat) {
  bool started = false;
  {
    const MovedOn moved(*this);
    if (const auto found = voices_.find(id); found != voices_.end()) {
      // Replaces the count of an earlier start. The position is left alone, so a stopped sound
      // goes on where it stopped.
      found->second.repeatsLeft = repeat;
      // A sound without frames does not start: AddFrame and AdvanceSound both need at least one
      // frame.
      found->second.playing =
          found->second.stream != nullptr || found->second.sound->FrameCount() > 0;
      found->second.played = found->second.played || found->second.playing;
      started = found->second.playing;
    }
    // A clock that rested starts its steps with the first voice.
    if (started && time_.stepMs != 0 && !time_.running) {
      // Counting afresh from this moment keeps the time spent at rest from being charged to the
      // new voice. A voice that starts while the clock runs joins the steps already being counted.
      time_.running = true;
      time_.start = time_.now();
      time_.stepsDone = 0;
    }
  }
  if (started) voiceStarted_.Notify();
}

void SoundMixer::StopVoice(VoiceId id) {
  const MovedOn moved(*this);
  if (const auto found = voices_.find(id); found != voices_.end()) found->second.playing = false;
}

void SoundMixer::RewindVoice(VoiceId id) {
  const MovedOn moved(*this);
  if (const auto found = voices_.find(id); found != voices_.end()) found->second.position = 0;
}

void SoundMixer::SetVoiceVolume(VoiceId id, float volume) {
  const MovedOn moved(*this);
  if (const auto found = voices_.find(id); found != voices_.end()) {
    found->second.gain = std::clamp(volume, 0.0f, 100.0f) / 100.0f;
  }
}

bool SoundMixer::IsVoicePlaying(VoiceId id) {
  const MovedOn moved(*this);
  const auto found = voices_.find(id);
  return found != voices_.end() && found->second.playing;
}

bool SoundMixer::HasVoicePlayed(VoiceId id) {
  const MovedOn moved(*this);
  const auto found = voices_.find(id);
  return found != voices_.end() && found->second.played;
}

bool SoundMixer::AnyVoicePlaying() {
  const MovedOn moved(*this);
  return AnyPlayingLocked();
}

bool SoundMixer::AnyPlayingLocked() const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [](const auto& entry) { return entry.second.playing; });
}

// What the stream holds of the next `frames` frames, at the voice's gain; the rest is silence.
void SoundMixer::AddStream(Voice& voice, std::int32_t* sums, std::size_t frames) {
  std::int16_t pulled[2 * kMixChunkFrames];
  // Pull may give fewer frames than asked for; the sums behind them keep what other voices have
  // added.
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
  // The last frame has no neighbour and is blended with itself, which keeps the index inside the
  // samples. Elsewhere position 2.25 takes three quarters of frame 2 and one quarter of frame 3.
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

// A sound shorter than one output frame (a few frames at a high rate) ends several plays within
// one step; the position always stays inside the sound.
bool SoundMixer::StepVoice(Voice& voice) {
  const auto frames = static_cast<double>(voice.sound->FrameCount());
  // With 3 frames, a step of 8 and one repeat left, position 0 goes to 8; the first pass uses up
  // the repeat and leaves 5, the second finds none left and ends the sound.
  voice.position += FramesPerOutputFrame(*voice.sound, outputRate_);
  while (voice.position >= frames) {
    if (voice.repeatsLeft == 0) {
      voice.playing = false;
      voice.position = 0;
      return true;
    }
    // A count of -1 is not touched, so the sound repeats endlessly.
    if (voice.repeatsLeft > 0) --voice.repeatsLeft;
    voice.position = std::max(0.0, voice.position - frames);
  }
  return false;
}

void SoundMixer::Mix(std::span<std::int16_t> stereo) {
  bool ended = false;
  {
    // Mixing moves the voices by the frames it produces and does not look at the clock.
    const std::lock_guard lock(mutex_);
    std::int32_t sums[2 * kMixChunkFrames];
    for (std::size_t start = 0; start + 1 < stereo.size(); start += 2 * kMixChunkFrames) {
      // 1000 samples are mixed as 256 and then 244 frames. A single sample left over at the end
      // makes no frame and is silenced after the loop.
      const std::size_t frames = std::min(kMixChunkFrames, (stereo.size() - start) / 2);
      std::fill_n(sums, 2 * frames, 0);
      for (auto& [id, voice] : voices_) {
        if (voice.stream != nullptr) {
          if (voice.playing) AddStream(voice, sums, frames);
          continue;
        }
        for (std::size_t frame = 0; frame < frames && voice.playing; ++frame) {
          AddFrame(voice, &sums[2 * frame], &sums[2 * frame + 1]);
          // StepVoice stands first so that it runs even when an earlier sound has already set the
          // flag; the other way round, the voice would stop moving.
          ended = StepVoice(voice) || ended;
        }
      }
      for (std::size_t i = 0; i < 2 * frames; ++i) {
        // Clipping waits until every voice is added, so loud voices of opposite sign can still
        // cancel each other.
        stereo[start + i] = static_cast<std::int16_t>(std::clamp(sums[i], -32768, 32767));
      }
    }
    if (stereo.size() % 2 != 0) stereo.back() = 0;
  }
  NotifyEnded(ended);
}

void SoundMixer::Advance(std::size_t frames) {
  bool ended = false;
  {
    const std::lock_guard lock(mutex_);
    ended = AdvanceLocked(frames);
  }
  NotifyEnded(ended);
}

bool SoundMixer::AdvanceLocked(std::size_t frames) {
  bool ended = false;
  for (auto& [id, voice] : voices_) {
    if (!voice.playing || frames == 0) continue;
    if (voice.stream != nullptr) {
      voice.stream->Skip(frames);
      continue;
    }
    const AdvancedSound moved =
        AdvanceSound(voice.position, static_cast<double>(voice.sound->FrameCount()),
                     FramesPerOutputFrame(*voice.sound, outputRate_), frames);
    // Two repeats left allow two ends; the third one stops the sound. A negative count skips the
    // test.
    if (voice.repeatsLeft >= 0 && moved.ends > voice.repeatsLeft) {
      voice.playing = false;
      voice.position = 0;
      ended = true;
      continue;
    }
    // The ends are at most the repeats left here, so the cast fits and the count does not turn
    // negative, which would mean endless.
    if (voice.repeatsLeft > 0) voice.repeatsLeft -= static_cast<std::int32_t>(moved.ends);
    voice.position = moved.position;
  }
  return ended;
}

std::uint64_t SoundMixer::FramesDue(std::uint64_t steps) const {
  // A running total, rounded down. Callers subtract two totals, so the rounding does not add up:
  // steps of 15 ms at 44100 Hz are due 661 and then 662 frames, not 661 each time.
  return steps * time_.stepMs * outputRate_ / 1000;
}

bool SoundMixer::MoveOnLocked() {
  if (time_.stepMs == 0 || !time_.running) return false;
  const std::int64_t stepTicks = time_.stepMs * (kPerformanceFrequency / 1000);
  const std::int64_t elapsed = time_.now() - time_.start;
  // A clock reading before the start would turn into a huge unsigned step count.
  if (elapsed < 0) return false;
  const auto steps = static_cast<std::uint64_t>(elapsed / stepTicks);
  if (steps <= time_.stepsDone) return false;
  const bool ended = AdvanceLocked(FramesDue(steps) - FramesDue(time_.stepsDone));
  time_.stepsDone = steps;
  // Nothing plays: the clock rests until a voice starts.
  time_.running = AnyPlayingLocked();
  return ended;
}

std::int64_t SoundMixer::NextStepDueLocked() const {
  if (time_.stepMs == 0 || !time_.running) return kNoDeadline;
  const std::int64_t stepTicks = time_.stepMs * (kPerformanceFrequency / 1000);
  const auto stepStart = [&](std::uint64_t steps) {
    return time_.start + static_cast<std::int64_t>(steps) * stepTicks;
  };
  std::optional<double> nearest;  // output frames until the first sound ends
  for (const auto& [id, voice] : voices_) {
    if (!voice.playing) continue;
    // A stream is pulled at every step, so no later deadline of another voice can matter.
    if (voice.stream != nullptr) return stepStart(time_.stepsDone + 1);
    if (voice.repeatsLeft < 0) continue;
    const auto length = static_cast<double>(voice.sound->FrameCount());
    const double step = FramesPerOutputFrame(*voice.sound, outputRate_);
    const double plays = static_cast<double>(voice.repeatsLeft) + 1;
    // For 100 frames at position 40 with one repeat left and a step of 0.5, (200 - 40) / 0.5 gives
    // 320 output frames.
    double frames = std::max(1.0, std::ceil((plays * length - voice.position) / step));
    // The count that AdvanceLocked takes as the end, whatever the rounding.
    while (frames < kFarthestEndFrames &&
           AdvanceSound(voice.position, length, step, static_cast<std::size_t>(frames)).ends <
               plays) {
      ++frames;
    }
    nearest = std::min(nearest.value_or(frames), frames);
  }
  if (!nearest || *nearest >= kFarthestEndFrames) return kNoDeadline;
  // Counted from the clock's start like FramesDue, so that the two can be compared.
  const std::uint64_t target = FramesDue(time_.stepsDone) + static_cast<std::uint64_t>(*nearest);
  const double framesPerStep = static_cast<double>(time_.stepMs) * outputRate_ / 1000;
  // The division only estimates the step, since FramesDue rounds down; the loops then settle on
  // the first step that covers the target. With 15 ms at 44100 Hz, target 662 gives 1, but step 1
  // covers only 661, so the answer is 2.
  auto steps = static_cast<std::uint64_t>(static_cast<double>(target) / framesPerStep);
  while (steps > time_.stepsDone + 1 && FramesDue(steps - 1) >= target) --steps;
  while (FramesDue(steps) < target) ++steps;
  return stepStart(std::max(steps, time_.stepsDone + 1));
}

void SoundMixer::KeepTime(std::uint32_t stepMs, std::function<std::int64_t()> now) {
  const std::lock_guard lock(mutex_);
  // Drops the old start and step count, which would be meaningless with another step length or
  // clock.
  time_ = TimeKeeping{};
  time_.stepMs = stepMs;
  time_.now = now ? std::move(now) : std::function<std::int64_t()>(PerformanceCounter);
  // Voices that already play are counted from now on; otherwise the clock rests until StartVoice.
  if (stepMs != 0 && AnyPlayingLocked()) {
    time_.running = true;
    time_.start = time_.now();
  }
}

std::int64_t SoundMixer::MoveOnToNow() {
  const MovedOn moved(*this);
  // The result is computed before `moved` is destroyed, so the lock still covers it.
  return NextStepDueLocked();
}

void SoundMixer::NotifyEnded(bool ended) {
  if (ended && voiceEnded_ != nullptr) voiceEnded_->Notify();
}

}  // namespace ruvo::platform
