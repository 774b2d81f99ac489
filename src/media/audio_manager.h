// The audio channels: each plays one sound at a time through two alternating players, so that a new
// sound can fade in while the old one fades out. A fade thread moves the players' volumes every
// 10 ms, lowers the channels linked to the voice channel while a voice plays, releases sounds that
// have ended and starts a sound that waits for its predecessor; while none of that is due it
// sleeps until a request or the end of a sound wakes it, and takes up its 10-ms beat again. Every
// operation holds `audioLock`.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "base/counted_lock.h"
#include "base/wake_signal.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/sound_mixer.h"
#include "platform/sound_output.h"
#include "platform/window.h"

namespace ruvo {

constexpr std::size_t kAudioNameSize = 260;
// Every fade runs between this floor and the channel's full volume; a sound starts at it.
constexpr float kFadeFloorVolume = 20.0f;
// The length of a fixed fade, in fade-thread ticks.
constexpr std::int32_t kFixedFadeTicks = 150;
constexpr std::int32_t kDefaultFadeTicks = 50;
constexpr std::uint32_t kFadeTickMs = 10;

struct AudioPlayer {
  std::unique_ptr<platform::SoundInstance> instance;
  float volume = 0;  // as applied to the instance
  float targetVolume = 0;
  bool started = false;   // the instance has been seen playing
  bool stopping = false;  // fading out; released at volume 0
  std::int32_t repeat = 0;
  bool fixedFade = false;  // fades over kFixedFadeTicks instead of the channel's fade lengths
};

struct AudioChannel {
  AudioPlayer a, b;
  // Their roles swap at every play.
  AudioPlayer* current = &a;
  AudioPlayer* previous = &b;
  char file[kAudioNameSize] = {};  // relative to the sound base folder; empty when none
  char displayName[kAudioNameSize] = {};
  float fadeInStartVolume = kFadeFloorVolume;
  std::int32_t repeat = 0;  // -1 endless
  std::int32_t fadeInTicks = kDefaultFadeTicks;
  std::int32_t fadeOutTicks = kDefaultFadeTicks;
  std::uint8_t fadeMode = 0;  // 0: a new sound starts at once; 1: it waits until the old one ended
  float crossFadeInVolume = kFadeFloorVolume;
  bool playing = false;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;  // 0: the whole file
  char lastFile[kAudioNameSize] = {};
  char lastDisplayName[kAudioNameSize] = {};
  std::uint32_t lastOffset = 0;
  std::uint32_t lastSize = 0;

  AudioChannel() = default;
  AudioChannel(const AudioChannel&) = delete;
  AudioChannel& operator=(const AudioChannel&) = delete;
};

struct AudioManager {
  // Held by every operation on the fields below (the script's commands and the fade thread).
  CountedLock& audioLock;
  bool notStarted = true;  // while set, no sound is opened
  platform::Path soundBaseFolder;
  std::uint32_t channelCount = 0;
  std::unique_ptr<AudioChannel[]> channels;
  std::vector<float> volumes;  // per channel, 0..100
  float masterVolume = 100.0f;
  // The voice link: while `voiceLinkChannel` plays, the listed channels sound at `voiceLinkVolume`.
  std::uint16_t voiceLinkChannel = 0;
  std::vector<std::uint16_t> voiceLinks;
  float voiceLinkVolume = 0;

  // The fade thread sleeps on it while no pass is due: a request that changes what a pass does
  // (a play, a stop, a volume, the voice link), the mixer when a sound reaches its end and the stop
  // wake it.
  WakeSignal fadeWake;
  platform::SoundMixer mixer{platform::SoundMixer::kDefaultOutputRate, &fadeWake};
  std::unique_ptr<platform::SoundOutput> output;
  std::atomic<bool> fadeThreadRun{false};
  std::thread fadeThread;
  // Sounds are read whole into memory once opened.
  std::atomic<bool> preloadSounds{true};
  // Whether the sound output could be started.
  std::atomic<bool> audioStarted{false};
  // Notified when a channel stops playing (a script may wait for it); none when nobody waits.
  WakeSignal* const soundEnded;

  explicit AudioManager(CountedLock& lock, WakeSignal* soundEndedSignal = nullptr)
      : audioLock(lock), soundEnded(soundEndedSignal) {}
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;
};

// The master volume / 100 times the channel's volume (the channel exists).
inline float ChannelFullVolume(const AudioManager& manager, std::uint32_t channel) {
  return manager.masterVolume / 100.0f * manager.volumes[channel];
}

// Builds `channelCount` channels whose files lie below `soundBaseFolder`, opens the sound output
// and starts the fade thread. False when no output can be opened: the channels exist, nothing
// sounds.
bool StartAudioSystem(AudioManager& manager, platform::WindowSystem& window,
                      std::uint16_t channelCount, const platform::Path& soundBaseFolder);
// Stops the fade thread, releases every sound and frees the channels. A second call does nothing.
void StopAudioSystem(AudioManager& manager);

// The parts of the start: fresh channels at full volume, and the fade thread.
void CreateAudioChannels(AudioManager& manager, std::uint32_t channelCount,
                         const platform::Path& soundBaseFolder);
// One pass of the fade thread over every channel.
void RunAudioFadePass(AudioManager& manager);
// Whether the next pass changes anything: a fade step, a volume held under the voice, a sound to be
// seen playing or released. False while no channel holds a sound, as nothing a pass does is heard
// then.
bool AudioFadePassDue(AudioManager& manager);

// Plays `size` bytes at `offset` of `file` (game path below the base folder; size 0: the whole
// file). With `noRestart`, a request for the sound already on the channel changes nothing.
bool PlayChannel(AudioManager& manager, std::int32_t channel, std::string_view displayName,
                 std::string_view file, std::uint32_t offset, std::uint32_t size, bool noRestart,
                 bool fixedFade);
bool PlayChannelFile(AudioManager& manager, std::int32_t channel, std::string_view file,
                     bool noRestart, bool fixedFade);
// Plays the channel's last request again.
bool ReplayLastSound(AudioManager& manager, std::int32_t channel, bool fixedFade);
// Fades both players out; the channel plays until the fade thread has released them.
bool StopChannel(AudioManager& manager, std::int32_t channel, bool fixedFade);

// Clamped to 0..100 and applied at once.
void SetChannelVolume(AudioManager& manager, std::int32_t channel, float volume);
void SetMasterVolume(AudioManager& manager, float volume);
bool SetRepeat(AudioManager& manager, std::int32_t channel, std::int32_t repeat);
// Tick counts of 10 ms; a negative count is taken as the default 50.
bool SetFadeInTime(AudioManager& manager, std::int32_t channel, std::int32_t ticks);
bool SetFadeOutTime(AudioManager& manager, std::int32_t channel, std::int32_t ticks);
bool SetFadeMode(AudioManager& manager, std::int32_t channel, std::uint8_t mode);
// Clamped to 20..100.
bool SetCrossFadeInVolume(AudioManager& manager, std::int32_t channel, std::int32_t volume);

bool IsChannelPlaying(AudioManager& manager, std::int32_t channel);
// Either player's sound has been heard.
bool IsChannelSounding(AudioManager& manager, std::int32_t channel);
// Copies the display names into the buffers that are not null (kAudioNameSize bytes each).
bool GetChannelNames(AudioManager& manager, std::int32_t channel, char* name, char* lastName);

bool SetVoiceLinkChannel(AudioManager& manager, std::int32_t channel);
// The same channel may be listed twice; false once `channelCount` channels are listed.
bool AddVoiceLink(AudioManager& manager, std::int32_t channel);
void ClearVoiceLinks(AudioManager& manager);
// Clamped to 0..100.
void SetVoiceLinkVolume(AudioManager& manager, std::int32_t volume);

}  // namespace ruvo
