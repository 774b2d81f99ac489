/*
 * Turns requests on numbered channels into channel state and leaves the gradual part, the fades
 * and releases, to one background thread. A play swaps the channel's two players, marks the older
 * one as stopping and opens the new sound in the other at the floor volume. An opened sound, a
 * stop, a volume or a voice link change wakes the thread through fadeWake. Channels must exist
 * before the thread runs, and the thread must be joined before they are freed.
 */
#include "media/audio_manager.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/counted_lock.h"
#include "base/time.h"
#include "media/audio_channel_state.h"
#include "platform/codepage.h"

namespace ruvo {
namespace {

// Null for a negative number or one at or past channelCount; with no channels built, every number
// gives null. The pointer leads into manager.channels, so it may be used only while audioLock is
// held.
AudioChannel* FindChannel(AudioManager& manager, std::int32_t channel) {
  if (channel < 0 || static_cast<std::uint32_t>(channel) >= manager.channelCount) return nullptr;
  return &manager.channels[static_cast<std::uint32_t>(channel)];
}

// The index comes from the distance to the start of the array, so `channel` must be an element of
// manager.channels. A master volume of 50 and a channel volume of 80 give 50 / 100 * 80 = 40.
float FullVolume(const AudioManager& manager, const AudioChannel& channel) {
  return ChannelFullVolume(manager, static_cast<std::uint32_t>(&channel - manager.channels.get()));
}

// The request being played: recorded as the channel's sound and as its last request.
struct SoundRequest {
  // Views, not copies: the text must not lie in the channel's own name fields, which RecordRequest
  // overwrites.
  std::string_view displayName;
  std::string_view file;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// ForgetSound leaves the last* copies alone, so ReplayLastSound still finds the request after the
// sound has ended.
void RecordRequest(AudioChannel& channel, const SoundRequest& request) {
  const std::string_view shownName =
      request.displayName.empty() ? request.file : request.displayName;
  platform::CopyToField(channel.file, kAudioNameSize, request.file);
  platform::CopyToField(channel.displayName, kAudioNameSize, shownName);
  platform::CopyToField(channel.lastFile, kAudioNameSize, request.file);
  platform::CopyToField(channel.lastDisplayName, kAudioNameSize, shownName);
  channel.offset = channel.lastOffset = request.offset;
  channel.size = channel.lastSize = request.size;
}

std::unique_ptr<platform::SoundInstance> OpenAudioPlayer(AudioManager& manager,
                                                         std::string_view file,
                                                         std::uint32_t offset, std::uint32_t size) {
  const std::optional<platform::Path> path =
      platform::ResolveGamePath(manager.soundBaseFolder, file);
  if (!path) return nullptr;
  return platform::SoundInstance::Open(manager.mixer, *path, offset, size);
}

// Swaps the players, fades the old sound out and opens the new one; the caller holds audioLock.
bool StartRequest(AudioManager& manager, AudioChannel& channel, const SoundRequest& request,
                  bool fixedFade) {
  const float full = FullVolume(manager, channel);
  RecordRequest(channel, request);
  // The player in use becomes `previous` and keeps its instance to fade out. The other becomes
  // `current` for the new sound.
  std::swap(channel.current, channel.previous);
  AudioPlayer& previous = *channel.previous;
  AudioPlayer& current = *channel.current;
  previous.stopping = true;
  previous.targetVolume = 0;
  previous.fixedFade = fixedFade;
  const bool previousSounds = previous.instance != nullptr;
  if ((!manager.notStarted && channel.fadeMode == 0) || !previousSounds) {
    current.stopping = false;
    current.started = false;
    current.targetVolume = full;
    // With a cross-fade volume of 60, full volume 100 and 50 ticks, the first tick lifts the new
    // sound from 20 to 60 and each later one adds (100 - 60) / 50 = 0.8. A fixed fade ignores this
    // value.
    channel.fadeInStartVolume = previousSounds ? channel.crossFadeInVolume : kFadeFloorVolume;
  }
  if (manager.notStarted) {
    // IsChannelPlaying then answers as if the endless sound played; any other repeat count leaves
    // the flag as it was.
    if (channel.repeat == -1) channel.playing = true;
    return false;
  }
  // When plays follow each other faster than the fade-out, this player still holds the sound from
  // two plays back, which is cut off here.
  if (current.instance) {
    current.instance->Stop();
    current.instance.reset();
  }
  current.instance = OpenAudioPlayer(manager, request.file, request.offset, request.size);
  if (!current.instance) {
    ForgetSound(channel);
    return false;
  }
  manager.fadeWake.Notify();  // the fade thread follows the sound from now on
  // Preloading happens under audioLock, so other requests and the fade passes wait for it.
  if (manager.preloadSounds) {
    current.instance->Preload();
    current.instance->Rewind();
  }
  // Player and instance get the floor volume before Play, so the sound begins quietly and
  // StepFades closes the gap to targetVolume.
  current.targetVolume = full;
  current.volume = kFadeFloorVolume;
  current.instance->SetVolume(kFadeFloorVolume);
  current.repeat = channel.repeat;
  current.fixedFade = fixedFade;
  // In fade mode 1 with an old sound present, the new instance stays unplayed until ReleaseEnded
  // has released the old one and starts it, again from the floor volume.
  if (channel.fadeMode == 0 || !previousSounds) current.instance->Play(current.repeat);
  channel.playing = true;
  return true;
}

// Wakes the fade thread: its next pass puts a channel held under the voice back to the link volume.
void SetPlayerVolumes(AudioManager& manager, AudioChannel& channel) {
  const float full = FullVolume(manager, channel);
  for (AudioPlayer* player : {&channel.a, &channel.b}) {
    // Equal volume and target leave StepFades nothing to do, so a fade-in under way ends at the
    // new level at once.
    player->volume = full;
    player->targetVolume = full;
    if (!manager.notStarted && player->instance) player->instance->SetVolume(full);
  }
  manager.fadeWake.Notify();
}

// Drops the instances without a fade and leaves the other player fields as they are, since
// StopAudioSystem frees the channels right afterwards. The caller holds audioLock.
void ReleaseAllSounds(AudioManager& manager) {
  for (std::uint32_t i = 0; i < manager.channelCount; ++i) {
    manager.channels[i].a.instance.reset();
    manager.channels[i].b.instance.reset();
  }
}

// Runs `change` on the channel under audioLock; false for a channel that does not exist.
template <typename Change>
bool ChangeChannel(AudioManager& manager, std::int32_t channelNo, Change change) {
  // One hold covers lookup and change, so the channel cannot be freed between them.
  const CountedLockHold hold(manager.audioLock);
  AudioChannel* channel = FindChannel(manager, channelNo);
  if (channel == nullptr) return false;
  change(*channel);
  return true;
}

// One tick in performance-counter units. At a frequency of 10,000,000, for example, it is 10 *
// 10,000 = 100,000 counts.
constexpr std::int64_t kFadeTickCounts = kFadeTickMs * (kPerformanceFrequency / 1000);

// Sleeps until the performance counter reaches `beat`; the stop ends the sleep early.
void SleepUntilBeat(AudioManager& manager, std::int64_t beat) {
  for (;;) {
    // Read before the tests, so that a wake arriving after them is not slept through. A wake that
    // is not the stop only leads round the loop again, which keeps a burst of requests from
    // running passes faster than the beat.
    const std::uint64_t seen = manager.fadeWake.Generation();
    if (!manager.fadeThreadRun || PerformanceCounter() >= beat) return;
    manager.fadeWake.WaitUntil(seen, beat);
  }
}

// A pass, then 10 ms, while a pass is due; otherwise the thread sleeps until something wakes it and
// passes at the first of its 10-ms beats after that, as if it had gone on passing meanwhile.
void RunFadeThread(AudioManager& manager) {
  for (;;) {
    // Taken before the pass: a request made during or after it changes the generation, and the
    // wait below does not miss it.
    const std::uint64_t seen = manager.fadeWake.Generation();
    if (!manager.fadeThreadRun) return;
    RunAudioFadePass(manager);
    const bool due = AudioFadePassDue(manager);
    std::int64_t beat = PerformanceCounter() + kFadeTickCounts;
    if (!due) {
      manager.fadeWake.WaitUntil(seen, kNoDeadline);
      const std::int64_t woken = PerformanceCounter();
      // Rounds the wake-up time up to a whole number of ticks after `beat`. With a tick of 100,
      // beat 1000 and woken 1250, (250 + 99) / 100 * 100 = 300, so the next pass runs at 1300. An
      // earlier wake keeps the first beat.
      if (woken > beat)
        beat += (woken - beat + kFadeTickCounts - 1) / kFadeTickCounts * kFadeTickCounts;
    }
    SleepUntilBeat(manager, beat);
  }
}

// 0 is kept: the fade steps then go straight to the target in one tick.
std::int32_t FadeTicksOrDefault(std::int32_t ticks) {
  return ticks < 0 ? kDefaultFadeTicks : ticks;
}

}  // namespace

// The fade thread uses this object and must be joined before the members go; destroying a joinable
// std::thread would end the program.
AudioManager::~AudioManager() { StopAudioSystem(*this); }

// `volumes` must stay as long as the channel array, since ChannelFullVolume indexes it unchecked.
// voiceLinkChannel and voiceLinkVolume are not reset, so they outlast a restart.
void CreateAudioChannels(AudioManager& manager, std::uint32_t channelCount,
                         const platform::Path& soundBaseFolder) {
  const CountedLockHold hold(manager.audioLock);
  manager.soundBaseFolder = soundBaseFolder;
  manager.channelCount = channelCount;
  manager.channels = std::make_unique<AudioChannel[]>(channelCount);
  manager.volumes.assign(channelCount, 100.0f);
  manager.voiceLinks.clear();
  manager.voiceLinks.reserve(channelCount);
  manager.masterVolume = 100.0f;
}

bool StartAudioSystem(AudioManager& manager, platform::WindowSystem& /*window*/,
                      std::uint16_t channelCount, const platform::Path& soundBaseFolder) {
  // Joins a thread left from an earlier start, since assigning to a joinable std::thread would end
  // the program.
  StopAudioSystem(manager);
  CreateAudioChannels(manager, channelCount, soundBaseFolder);
  const CountedLockHold hold(manager.audioLock);
  manager.output = platform::OpenSoundOutput(manager.mixer);
  // notStarted is still true here, so later plays are recorded but open nothing.
  if (!manager.output) return false;
  // Set before the thread exists, as RunFadeThread returns as soon as it finds the flag cleared.
  manager.fadeThreadRun = true;
  manager.fadeThread = std::thread([&manager] { RunFadeThread(manager); });
  manager.notStarted = false;
  return true;
}

void StopAudioSystem(AudioManager& manager) {
  // Joined before audioLock is taken: a pass needs that lock, so waiting for the thread while
  // holding it could never end. Callers must not hold it either.
  if (manager.fadeThread.joinable()) {
    // Cleared before the wake; in the other order the thread could wake, find the flag still set
    // and go back to sleep.
    manager.fadeThreadRun = false;
    manager.fadeWake.Notify();
    manager.fadeThread.join();
  }
  const CountedLockHold hold(manager.audioLock);
  ReleaseAllSounds(manager);
  manager.channels.reset();
  manager.channelCount = 0;
  manager.volumes.clear();
  manager.voiceLinks.clear();
  manager.output.reset();
  manager.notStarted = true;
}

bool PlayChannel(AudioManager& manager, std::int32_t channelNo, std::string_view displayName,
                 std::string_view file, std::uint32_t offset, std::uint32_t size, bool noRestart,
                 bool fixedFade) {
  const CountedLockHold hold(manager.audioLock);
  AudioChannel* channel = FindChannel(manager, channelNo);
  // A file that is not found is refused before anything changes: the present sound plays on and
  // the last request stays.
  if (channel == nullptr || !platform::FindGamePath(manager.soundBaseFolder, file)) return false;
  // For size 0 the name alone decides; otherwise the offset must match too, while sizes are not
  // compared. Once a sound has ended, ForgetSound has emptied `file`, so the same request plays
  // again.
  const bool sameSound = file == channel->file && (size == 0 || offset == channel->offset);
  if (noRestart && sameSound) return true;
  return StartRequest(manager, *channel, {displayName, file, offset, size}, fixedFade);
}

bool PlayChannelFile(AudioManager& manager, std::int32_t channel, std::string_view file,
                     bool noRestart, bool fixedFade) {
  return PlayChannel(manager, channel, file, file, 0, 0, noRestart, fixedFade);
}

// Starts the sound afresh even while it is still playing, as there is no same-sound test here.
bool ReplayLastSound(AudioManager& manager, std::int32_t channelNo, bool fixedFade) {
  const CountedLockHold hold(manager.audioLock);
  AudioChannel* channel = FindChannel(manager, channelNo);
  if (channel == nullptr) return false;
  // The request fields are overwritten while the copy is used.
  const std::string lastFile = channel->lastFile;
  const std::string lastName = channel->lastDisplayName;
  return StartRequest(manager, *channel,
                      {lastName, lastFile, channel->lastOffset, channel->lastSize}, fixedFade);
}

bool StopChannel(AudioManager& manager, std::int32_t channelNo, bool fixedFade) {
  const CountedLockHold hold(manager.audioLock);
  AudioChannel* channel = FindChannel(manager, channelNo);
  if (channel == nullptr) return false;
  // Without an output no fade thread runs to end the channel, so the flag is cleared directly.
  if (manager.notStarted) {
    channel->playing = false;
    return false;
  }
  for (AudioPlayer* player : {&channel->a, &channel->b}) {
    player->stopping = true;
    player->targetVolume = 0;
    // From full volume a fixed fade takes about 150 ticks of 10 ms, 1.5 seconds, whatever
    // fadeOutTicks says.
    player->fixedFade = fixedFade;
  }
  manager.fadeWake.Notify();
  return true;
}

void SetChannelVolume(AudioManager& manager, std::int32_t channelNo, float volume) {
  const CountedLockHold hold(manager.audioLock);
  AudioChannel* channel = FindChannel(manager, channelNo);
  if (channel == nullptr) return;
  // Stored first, because SetPlayerVolumes computes the full volume from it.
  manager.volumes[static_cast<std::size_t>(channelNo)] = std::clamp(volume, 0.0f, 100.0f);
  SetPlayerVolumes(manager, *channel);
}

void SetMasterVolume(AudioManager& manager, float volume) {
  const CountedLockHold hold(manager.audioLock);
  // The channels' own volumes are untouched, so raising the master again restores their balance.
  manager.masterVolume = std::clamp(volume, 0.0f, 100.0f);
  for (std::uint32_t i = 0; i < manager.channelCount; ++i)
    SetPlayerVolumes(manager, manager.channels[i]);
}

bool SetRepeat(AudioManager& manager, std::int32_t channel, std::int32_t repeat) {
  // An opened sound keeps the count copied at its play; the new one applies from the next play.
  return ChangeChannel(manager, channel, [repeat](AudioChannel& c) { c.repeat = repeat; });
}

// StepFades reads the tick count at each step, so a fade-in under way takes up the new pace unless
// it is a fixed one.
bool SetFadeInTime(AudioManager& manager, std::int32_t channel, std::int32_t ticks) {
  return ChangeChannel(manager, channel,
                       [ticks](AudioChannel& c) { c.fadeInTicks = FadeTicksOrDefault(ticks); });
}

bool SetFadeOutTime(AudioManager& manager, std::int32_t channel, std::int32_t ticks) {
  return ChangeChannel(manager, channel,
                       [ticks](AudioChannel& c) { c.fadeOutTicks = FadeTicksOrDefault(ticks); });
}

bool SetFadeMode(AudioManager& manager, std::int32_t channel, std::uint8_t mode) {
  return ChangeChannel(manager, channel, [mode](AudioChannel& c) { c.fadeMode = mode; });
}

bool SetCrossFadeInVolume(AudioManager& manager, std::int32_t channel, std::int32_t volume) {
  // The lower bound equals kFadeFloorVolume, so a cross-fade never begins below the volume a sound
  // is opened at: 5 becomes 20.
  const float clamped = static_cast<float>(std::clamp(volume, 20, 100));
  return ChangeChannel(manager, channel,
                       [clamped](AudioChannel& c) { c.crossFadeInVolume = clamped; });
}

bool IsChannelPlaying(AudioManager& manager, std::int32_t channel) {
  const CountedLockHold hold(manager.audioLock);
  const AudioChannel* found = FindChannel(manager, channel);
  return found != nullptr && found->playing;
}

bool IsChannelSounding(AudioManager& manager, std::int32_t channel) {
  const CountedLockHold hold(manager.audioLock);
  const AudioChannel* found = FindChannel(manager, channel);
  // `started` is set by a fade pass, so just after a play this can be false while IsChannelPlaying
  // is already true.
  return found != nullptr && (found->a.started || found->b.started);
}

// After the sound has ended, `name` receives an empty string while `lastName` still gets the last
// request's name.
bool GetChannelNames(AudioManager& manager, std::int32_t channel, char* name, char* lastName) {
  return ChangeChannel(manager, channel, [name, lastName](AudioChannel& c) {
    if (name != nullptr) platform::CopyToField(name, kAudioNameSize, c.displayName);
    if (lastName != nullptr) platform::CopyToField(lastName, kAudioNameSize, c.lastDisplayName);
  });
}

bool SetVoiceLinkChannel(AudioManager& manager, std::int32_t channel) {
  const CountedLockHold hold(manager.audioLock);
  if (FindChannel(manager, channel) == nullptr) return false;
  // The cast loses nothing for channels built by StartAudioSystem, whose count has 16 bits.
  manager.voiceLinkChannel = static_cast<std::uint16_t>(channel);
  manager.fadeWake.Notify();
  return true;
}

bool AddVoiceLink(AudioManager& manager, std::int32_t channel) {
  const CountedLockHold hold(manager.audioLock);
  // The limit keeps the list within the capacity reserved by CreateAudioChannels.
  if (FindChannel(manager, channel) == nullptr ||
      manager.voiceLinks.size() >= manager.channelCount) {
    return false;
  }
  manager.voiceLinks.push_back(static_cast<std::uint16_t>(channel));
  manager.fadeWake.Notify();
  return true;
}

void ClearVoiceLinks(AudioManager& manager) {
  const CountedLockHold hold(manager.audioLock);
  manager.voiceLinks.clear();
  // StepFades then takes the released channels from the link volume back to their targets, which
  // HoldUnderVoice left unchanged.
  manager.fadeWake.Notify();
}

void SetVoiceLinkVolume(AudioManager& manager, std::int32_t volume) {
  const CountedLockHold hold(manager.audioLock);
  // Only stored here; a pass applies it, and only to linked channels while the voice plays.
  manager.voiceLinkVolume = static_cast<float>(std::clamp(volume, 0, 100));
  manager.fadeWake.Notify();
}

}  // namespace ruvo
