#include <algorithm>

#include "base/counted_lock.h"
#include "media/audio_channel_state.h"

namespace ruvo {
namespace {

// One tick of a rising fade from `start` towards `target`, over `ticks` ticks of (full - start).
float RiseTowards(float volume, float target, float full, float start, std::int32_t ticks) {
  if (ticks <= 0) return target;
  if (volume < start && start < target) return start;
  if (full > start) return std::min(volume + (full - start) / static_cast<float>(ticks), target);
  return target;
}

// One tick of a falling fade; a target above the volume is taken at once.
float FallTowards(float volume, float target, float full, std::int32_t ticks) {
  if (ticks <= 0) return target;
  if (volume < kFadeFloorVolume && target < kFadeFloorVolume) return target;
  if (full > kFadeFloorVolume) {
    return std::max(volume - (full - kFadeFloorVolume) / static_cast<float>(ticks), target);
  }
  return target;
}

void ApplyVolume(AudioPlayer& player, float volume) {
  player.volume = volume;
  if (player.instance) player.instance->SetVolume(volume);
}

std::int32_t FadeOutTicks(const AudioChannel& channel, const AudioPlayer& player) {
  return player.fixedFade ? kFixedFadeTicks : channel.fadeOutTicks;
}

void StepFades(AudioChannel& channel, float full) {
  AudioPlayer& current = *channel.current;
  if (current.volume != current.targetVolume) {
    if (current.targetVolume > current.volume) {
      ApplyVolume(current, current.fixedFade
                               ? RiseTowards(current.volume, current.targetVolume, full,
                                             kFadeFloorVolume, kFixedFadeTicks)
                               : RiseTowards(current.volume, current.targetVolume, full,
                                             channel.fadeInStartVolume, channel.fadeInTicks));
    } else {
      ApplyVolume(current, FallTowards(current.volume, current.targetVolume, full,
                                       FadeOutTicks(channel, current)));
    }
  }
  AudioPlayer& previous = *channel.previous;
  if (previous.volume != previous.targetVolume) {
    ApplyVolume(previous, FallTowards(previous.volume, previous.targetVolume, full,
                                      FadeOutTicks(channel, previous)));
  }
}

// While the voice plays, a linked channel sounds at the link volume and a stop cuts at once.
void HoldUnderVoice(const AudioManager& manager, AudioChannel& channel) {
  for (AudioPlayer* player : {&channel.a, &channel.b}) {
    if (player->instance && player->volume != manager.voiceLinkVolume) {
      ApplyVolume(*player, manager.voiceLinkVolume);
    }
  }
  if (!channel.playing) return;
  if (channel.a.stopping && channel.b.stopping) ForgetSound(channel);
  for (AudioPlayer* player : {&channel.a, &channel.b}) {
    if (player->stopping) ReleasePlayer(*player);
  }
}

// A waiting sound of a channel in fade mode 1 starts once the sound before it was released.
void StartWaitingSound(AudioPlayer& player, float full) {
  player.stopping = false;
  player.started = false;
  player.targetVolume = full;
  ApplyVolume(player, kFadeFloorVolume);
  player.instance->Play(player.repeat);
}

// Releases a player whose sound has ended (or faded out to 0) after it was heard; an instance that
// never played waits for the next play on that player. A sound so short that it ended before any
// pass saw it playing counts as heard in this pass and is released in the next, so that the
// channel still ends and the voice commands still see it sound.
void ReleaseEnded(AudioChannel& channel, float full) {
  for (AudioPlayer* player : {channel.previous, channel.current}) {
    if (!player->instance) continue;
    const bool sounds = player->instance->IsPlaying() && !(player->stopping && player->volume == 0);
    if (sounds || (!player->started && player->instance->HasPlayed())) {
      player->started = true;
      continue;
    }
    if (!player->started) continue;
    ReleasePlayer(*player);
    AudioPlayer& current = *channel.current;
    if (player == channel.previous && channel.fadeMode == 1 && current.instance &&
        !current.started) {
      StartWaitingSound(current, full);
    } else if (!channel.a.instance && !channel.b.instance) {
      ForgetSound(channel);
    }
  }
}

bool IsLinkedToVoice(const AudioManager& manager, std::uint32_t channel) {
  return std::find(manager.voiceLinks.begin(), manager.voiceLinks.end(), channel) !=
         manager.voiceLinks.end();
}

bool IsVoicePlaying(const AudioManager& manager) {
  const CountedLockHold hold(manager.audioLock);
  return manager.voiceLinkChannel < manager.channelCount &&
         manager.channels[manager.voiceLinkChannel].playing;
}

// Whether ReleaseEnded would see the player's sound playing for the first time or release it.
bool ReleaseDue(const AudioPlayer& player) {
  if (!player.instance) return false;
  const bool sounds = player.instance->IsPlaying() && !(player.stopping && player.volume == 0);
  if (!player.started) return sounds || player.instance->HasPlayed();
  return !sounds;
}

// Whether HoldUnderVoice or StepFades would change the channel.
bool VolumeChangeDue(const AudioManager& manager, const AudioChannel& channel,
                     bool heldUnderVoice) {
  if (!heldUnderVoice) {
    return channel.current->volume != channel.current->targetVolume ||
           channel.previous->volume != channel.previous->targetVolume;
  }
  for (const AudioPlayer* player : {&channel.a, &channel.b}) {
    if (player->instance && player->volume != manager.voiceLinkVolume) return true;
    if (channel.playing && player->stopping) return true;
  }
  return false;
}

}  // namespace

bool AudioFadePassDue(AudioManager& manager) {
  const bool voicePlaying = IsVoicePlaying(manager);
  const CountedLockHold hold(manager.audioLock);
  bool soundOpen = false;
  bool due = false;
  for (std::uint32_t i = 0; i < manager.channelCount; ++i) {
    const AudioChannel& channel = manager.channels[i];
    soundOpen = soundOpen || channel.a.instance || channel.b.instance;
    due = due || VolumeChangeDue(manager, channel, voicePlaying && IsLinkedToVoice(manager, i)) ||
          ReleaseDue(channel.a) || ReleaseDue(channel.b);
  }
  return soundOpen && due;
}

void RunAudioFadePass(AudioManager& manager) {
  const bool voicePlaying = IsVoicePlaying(manager);
  bool ended = false;
  for (std::uint32_t i = 0;; ++i) {
    const CountedLockHold hold(manager.audioLock);
    if (i >= manager.channelCount) break;
    AudioChannel& channel = manager.channels[i];
    const bool wasPlaying = channel.playing;
    const float full = ChannelFullVolume(manager, i);
    if (voicePlaying && IsLinkedToVoice(manager, i))
      HoldUnderVoice(manager, channel);
    else
      StepFades(channel, full);
    ReleaseEnded(channel, full);
    ended = ended || (wasPlaying && !channel.playing);
  }
  if (ended && manager.soundEnded != nullptr) manager.soundEnded->Notify();
}

}  // namespace ruvo
