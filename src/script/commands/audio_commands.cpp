// The audio commands: play, stop and tune the audio manager's channels, play voices at
// per-character volumes, link channels to the voice channel and wait for channels. A failed channel
// operation is reported only once audio has started: a channel outside the configuration by its
// number, a missing file (or one that is there but does not play) by its name when the debug sound
// mode asks for that kind of file.
#include "script/commands/audio_commands.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/backlog.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/debug/debug_state.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/operands.h"
#include "script/resource_files.h"
#include "script/script_error.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

// The kinds of sound file, as AudioPlay's folder kind numbers them.
enum class SoundKind : std::uint8_t { Bgm = 0, Se = 1, Koe = 2 };

// The out-of-range, missing-file and damaged-file texts of one command.
struct AudioMessages {
  const char* badChannel;   // %d: the channel
  const char* missingFile;  // %s: the script's file name; null for commands that play nothing
  const char* damagedFile;  // %s: the same, for a file that is there but cannot be played
};

#define RUVO_CHANNEL_TEXT(name) name ":　サウンドＮｏ「%d」が範囲外の値です"
#define RUVO_FILE_TEXTS(name) \
  name ":　ファイル「%s」が見つかりません", name ":　ファイル「%s」が壊れているため再生できません"
#define RUVO_SETTER_MESSAGES(name) \
  constexpr AudioMessages k##name { RUVO_CHANNEL_TEXT(#name), nullptr, nullptr }

constexpr AudioMessages kAudioPlay{RUVO_CHANNEL_TEXT("AudioPlay"), RUVO_FILE_TEXTS("AudioPlay")};
constexpr AudioMessages kBgmPlay{RUVO_CHANNEL_TEXT("BgmPlay"), RUVO_FILE_TEXTS("BgmPlay")};
constexpr AudioMessages kKoePlay{RUVO_CHANNEL_TEXT("KoePlay"), RUVO_FILE_TEXTS("KoePlay")};
constexpr AudioMessages kKoeRepeat{"KoeRepeat: サウンドＮｏ「%d」が範囲外の値です",
                                   "KoeRepeat: ファイル「%s」が見つかりません",
                                   "KoeRepeat: ファイル「%s」が壊れているため再生できません"};
RUVO_SETTER_MESSAGES(AudioStop);
RUVO_SETTER_MESSAGES(AudioRepeat);
RUVO_SETTER_MESSAGES(AudioFadeTime);
RUVO_SETTER_MESSAGES(AudioFadeInTime);
RUVO_SETTER_MESSAGES(AudioFadeOutTime);
RUVO_SETTER_MESSAGES(AudioFadeMode);
RUVO_SETTER_MESSAGES(AudioCrossFadeINVolume);
RUVO_SETTER_MESSAGES(AudioSetParmBGM);
RUVO_SETTER_MESSAGES(AudioSetParmSE);
RUVO_SETTER_MESSAGES(AudioSetParmKOE);
RUVO_SETTER_MESSAGES(BgmStop);
RUVO_SETTER_MESSAGES(KoeStop);

#undef RUVO_SETTER_MESSAGES
#undef RUVO_FILE_TEXTS
#undef RUVO_CHANNEL_TEXT

constexpr std::uint8_t kVoiceMuted = 0;
constexpr std::uint8_t kFullKoeVolume = 100;
constexpr int kVoiceSettleTries = 500;  // of 1 ms each, before and after a voice starts

// Sound modes of the debug settings: 8 reports no missing file, 0 and 9 every one; any other
// value reports the kinds whose bit is set.
constexpr int kReportNoFile = 8;
constexpr int kReportEveryFile = 9;
constexpr int kPlayWhileSkipping = 9;

bool ReportsMissingKind(const ScriptVm& vm, SoundKind kind) {
  const int mode = vm.engine.debug.debugSettings.soundDummyMode;
  if (mode == kReportNoFile) return false;
  if (mode == 0 || mode == kReportEveryFile) return true;
  return kind <= SoundKind::Koe && (mode >> static_cast<int>(kind) & 1) != 0;
}

void ReportBadChannel(ScriptVm& vm, const AudioMessages& messages, std::uint16_t channel) {
  char text[160];
  std::snprintf(text, sizeof text, messages.badChannel, channel);
  ReportScriptErrorUtf8(vm, text);
}

// How a play ended: a file that is there but does not play (not a sound, or damaged) gets a
// message of its own, not the one for a missing file.
enum class PlayOutcome { Played, Missing, Unplayable };

// Reports the failure of a channel operation as the messages say.
void ReportFailure(ScriptVm& vm, const AudioMessages& messages, std::uint16_t channel,
                   SoundKind kind = SoundKind::Bgm, std::string_view file = {},
                   PlayOutcome outcome = PlayOutcome::Missing) {
  if (!vm.engine.audioManager.audioStarted) return;
  if (channel >= vm.engine.config.systemConfig.audioChannelCount) {
    ReportBadChannel(vm, messages, channel);
    return;
  }
  if (messages.missingFile == nullptr || !ReportsMissingKind(vm, kind)) return;
  // The file name is in the game code page: the text is converted before it goes in.
  const std::string format = platform::FromUtf8(
      outcome == PlayOutcome::Unplayable ? messages.damagedFile : messages.missingFile);
  std::string text(format.size() + file.size(), '\0');
  const int length =
      std::snprintf(text.data(), text.size(), format.c_str(), std::string(file).c_str());
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  ReportScriptError(vm, text);
}

std::uint16_t FetchChannel(ScriptVm& vm) { return static_cast<std::uint16_t>(FetchInt(vm)); }
std::uint8_t FetchByte(ScriptVm& vm) { return static_cast<std::uint8_t>(FetchInt(vm)); }

std::string FetchFileName(ScriptVm& vm) {
  StrBuffer buffer{};
  FetchStr(vm, buffer);
  return std::string(BufferText(buffer));
}

constexpr ResourceFolder kKindFolders[] = {ResourceFolder::Bgm, ResourceFolder::Se,
                                           ResourceFolder::Koe};

// Looks the file up in the kind's folder and plays it on the channel. A kind without a folder
// finds no file.
PlayOutcome PlaySoundFile(ScriptVm& vm, std::uint16_t channel, SoundKind kind,
                          std::string_view file, bool noRestart) {
  if (kind > SoundKind::Koe) return PlayOutcome::Missing;
  const ResourceFolder folder = kKindFolders[static_cast<std::size_t>(kind)];
  const std::string_view folderName = ResourceFolderName(vm.engine.config.systemConfig, folder);
  const RelativeResource found =
      ResolveResourceFileRelative(vm.engine.resources, folder, folderName, file);
  const std::string displayName = std::string(folderName) + "\\" + std::string(file);
  if (PlayChannel(vm.engine.audioManager, channel, displayName, found.path,
                  static_cast<std::uint32_t>(found.offset), found.size, noRestart, false)) {
    return PlayOutcome::Played;
  }
  // A file that is there as a regular file does not play; anything else (a named pipe, say) is
  // no sound file of the game at all.
  const std::optional<platform::Path> path =
      platform::FindGamePath(vm.engine.audioManager.soundBaseFolder, found.path);
  return found.inArchive || (path && platform::FileExists(*path)) ? PlayOutcome::Unplayable
                                                                  : PlayOutcome::Missing;
}

void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

bool DebugMode(const ScriptVm& vm) { return vm.engine.debug.debugMode; }

// In debug mode a play or stop command marks whether it left the channel playing.
void MarkPlayed(ScriptVm& vm, std::uint16_t channel, bool played) {
  if (DebugMode(vm)) vm.engine.debug.sounds.SetPlayed(channel, played);
}

// Which steps of a voice play a command takes.
struct VoiceSteps {
  bool silentWhileSkipping;
  bool stopsSoundingVoice;  // and waits for it to fall silent
};

constexpr VoiceSteps kKoePlaySteps{true, true};
constexpr VoiceSteps kKoeRepeatSteps{true, false};
constexpr VoiceSteps kKoePlayTestSteps{false, false};

// Sets the voice channel to the character's volume and plays the voice on it; false when the voice
// is muted, skipped or failed.
bool StartVoice(ScriptVm& vm, std::uint16_t character, std::string_view file,
                const AudioMessages& messages, VoiceSteps steps) {
  const std::uint8_t volume = KoeVolumeOf(vm, character);
  if (volume == kVoiceMuted) return false;
  if (steps.silentWhileSkipping && vm.engine.input.skipActive != 0 &&
      vm.engine.debug.debugSettings.soundDummyMode != kPlayWhileSkipping) {
    return false;
  }
  const std::uint16_t channel = vm.engine.config.systemConfig.koeChannel;
  SetChannelVolume(vm.engine.audioManager, channel, volume);
  if (steps.stopsSoundingVoice && IsChannelSounding(vm.engine.audioManager, channel)) {
    StopChannel(vm.engine.audioManager, channel, false);
    for (int i = 0; i < kVoiceSettleTries && IsChannelSounding(vm.engine.audioManager, channel);
         ++i)
      SleepOneMs();
  }
  if (const PlayOutcome outcome = PlaySoundFile(vm, channel, SoundKind::Koe, file, false);
      outcome != PlayOutcome::Played) {
    ReportFailure(vm, messages, channel, SoundKind::Koe, file, outcome);
    return false;
  }
  return true;
}

void AudioPlay(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  const auto kind = static_cast<SoundKind>(FetchByte(vm));
  const bool noRestart = FetchByte(vm) != 0;
  const std::string file = FetchFileName(vm);
  if (const PlayOutcome outcome = PlaySoundFile(vm, channel, kind, file, noRestart);
      outcome != PlayOutcome::Played) {
    ReportFailure(vm, kAudioPlay, channel, kind, file, outcome);
    return;
  }
  MarkPlayed(vm, channel, true);
}

// True when the channel was stopped.
bool StopWithMessages(ScriptVm& vm, std::uint16_t channel, const AudioMessages& messages) {
  if (StopChannel(vm.engine.audioManager, channel, false)) return true;
  ReportFailure(vm, messages, channel);
  return false;
}

void AudioStop(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  if (StopWithMessages(vm, channel, kAudioStop)) MarkPlayed(vm, channel, false);
}

void AudioPlayChk(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  std::int32_t& cell = FetchIntRef(vm);
  cell = IsChannelPlaying(vm.engine.audioManager, channel) ? 1 : 0;
}

void AudioVolume(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  SetChannelVolume(vm.engine.audioManager, channel, static_cast<float>(FetchInt(vm)));
}

// A setter taking the channel and one integer operand.
template <typename Value, bool (*Setter)(AudioManager&, std::int32_t, Value),
          const AudioMessages& messages>
void ChannelSetter(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  const auto value = static_cast<Value>(FetchInt(vm));
  if (!Setter(vm.engine.audioManager, channel, value)) ReportFailure(vm, messages, channel);
}

void AudioFadeTime(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  const std::int32_t ticks = FetchInt(vm);
  const bool fadeIn = SetFadeInTime(vm.engine.audioManager, channel, ticks);
  const bool fadeOut = SetFadeOutTime(vm.engine.audioManager, channel, ticks);
  if (!fadeIn && !fadeOut) ReportFailure(vm, kAudioFadeTime, channel);
}

struct ChannelPreset {
  std::int32_t repeat;
  std::int32_t fadeInTicks;
  std::int32_t fadeOutTicks;
  std::uint8_t fadeMode;
  std::int32_t crossFadeInVolume;
};

// Negative ticks become the default and a cross-fade-in volume is raised to the floor by the
// setters.
constexpr ChannelPreset kBgmPreset{-1, -1, -1, 0, -1};
constexpr ChannelPreset kSePreset{0, 0, -1, 0, 20};
constexpr ChannelPreset kKoePreset{0, 0, 10, 1, 20};
constexpr ChannelPreset kStartPreset{0, 0, -1, 0, 20};
constexpr ChannelPreset kStartBgmPreset{-1, -1, -1, 0, 1};
constexpr ChannelPreset kStartKoePreset{0, 0, -1, 1, 20};

// True when any setter succeeded.
bool ApplyPreset(ScriptVm& vm, std::uint16_t channel, const ChannelPreset& preset) {
  bool any = SetRepeat(vm.engine.audioManager, channel, preset.repeat);
  any = SetFadeInTime(vm.engine.audioManager, channel, preset.fadeInTicks) || any;
  any = SetFadeOutTime(vm.engine.audioManager, channel, preset.fadeOutTicks) || any;
  any = SetFadeMode(vm.engine.audioManager, channel, preset.fadeMode) || any;
  return SetCrossFadeInVolume(vm.engine.audioManager, channel, preset.crossFadeInVolume) || any;
}

template <const ChannelPreset& preset, const AudioMessages& messages>
void PresetCommand(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  if (!ApplyPreset(vm, channel, preset)) ReportFailure(vm, messages, channel);
}

void BgmPlay(ScriptVm& vm) {
  const std::string file = FetchFileName(vm);
  const std::uint16_t channel = vm.engine.config.systemConfig.bgmChannel;
  if (const PlayOutcome outcome = PlaySoundFile(vm, channel, SoundKind::Bgm, file, false);
      outcome != PlayOutcome::Played) {
    ReportFailure(vm, kBgmPlay, channel, SoundKind::Bgm, file, outcome);
    return;
  }
  MarkPlayed(vm, channel, true);
}

void BgmStop(ScriptVm& vm) {
  const std::uint16_t channel = vm.engine.config.systemConfig.bgmChannel;
  if (StopWithMessages(vm, channel, kBgmStop)) MarkPlayed(vm, channel, false);
}

// The voice goes into the open backlog entry with the page's Seen, and becomes the one the debug
// tools show, before the volume and skipping decide whether it sounds.
void KoePlay(ScriptVm& vm) {
  RecordBacklogSeen(vm);
  const auto character = static_cast<std::uint16_t>(FetchInt(vm));
  const std::string file = FetchFileName(vm);
  RecordBacklogVoice(vm, character, file);
  if (DebugMode(vm)) vm.engine.debug.sounds.SetCurrentVoice(character, file);
  vm.currentKoeChar = vm.koeRepeatChar = character;
  vm.koeRepeatFile = file;
  if (!StartVoice(vm, character, file, kKoePlay, kKoePlaySteps)) return;
  const std::uint16_t channel = vm.engine.config.systemConfig.koeChannel;
  MarkPlayed(vm, channel, true);
  for (int i = 0; i < kVoiceSettleTries && !IsChannelSounding(vm.engine.audioManager, channel);
       ++i) {
    SleepOneMs();
  }
}

void KoeStop(ScriptVm& vm) {
  ForgetBacklogVoice(vm);
  if (DebugMode(vm)) vm.engine.debug.sounds.SetCurrentVoice(-1, {});
  const std::uint16_t channel = vm.engine.config.systemConfig.koeChannel;
  if (StopWithMessages(vm, channel, kKoeStop)) MarkPlayed(vm, channel, true);
}

void KoeVolume(ScriptVm& vm) {
  const auto character = static_cast<std::uint16_t>(FetchInt(vm));
  const auto volume = FetchByte(vm);
  if (character < vm.koeVolumes.size()) vm.koeVolumes[character] = volume;
  const std::uint8_t current = KoeVolumeOf(vm, vm.currentKoeChar);
  if (current != kVoiceMuted)
    SetChannelVolume(vm.engine.audioManager, vm.engine.config.systemConfig.koeChannel, current);
}

void KoeStopR(ScriptVm& vm) { vm.koeStopOnPageEnd = FetchByte(vm); }

// What ends a channel wait beside the channel falling silent.
struct AudioWaitForm {
  bool endsOnSkip;
  bool endsOnDecide;
};

template <AudioWaitForm form>
void AudioWaitCommand(ScriptVm& vm) {
  const std::uint16_t channel = FetchChannel(vm);
  const bool goesOn = (form.endsOnSkip && vm.engine.input.skipActive != 0) ||
                      (form.endsOnDecide && vm.engine.input.decideInput != 0) ||
                      !IsChannelPlaying(vm.engine.audioManager, channel);
  if (!goesOn) {
    // A sound that ends wakes the script, as do input and skipping.
    WaitForNextPassUntil(vm, kNoDeadline);
    return;
  }
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void AudioVolumeMain(ScriptVm& vm) {
  SetMasterVolume(vm.engine.audioManager, static_cast<float>(FetchInt(vm)));
}

void KoeRepeat(ScriptVm& vm) {
  if (DebugMode(vm)) vm.engine.debug.sounds.SetCurrentVoice(vm.koeRepeatChar, vm.koeRepeatFile);
  if (vm.koeRepeatFile.empty()) return;
  StartVoice(vm, vm.koeRepeatChar, vm.koeRepeatFile, kKoeRepeat, kKoeRepeatSteps);
}

void VoiceLinkSet(ScriptVm& vm) { AddVoiceLink(vm.engine.audioManager, FetchChannel(vm)); }
void VoiceLinkRelease(ScriptVm& vm) { ClearVoiceLinks(vm.engine.audioManager); }
void VoiceLinkSetVolume(ScriptVm& vm) { SetVoiceLinkVolume(vm.engine.audioManager, FetchInt(vm)); }

void KoePlayTest(ScriptVm& vm) {
  const auto character = static_cast<std::uint16_t>(FetchInt(vm));
  const std::string file = FetchFileName(vm);
  vm.currentKoeChar = character;
  StartVoice(vm, character, file, kKoePlay, kKoePlayTestSteps);
}

void KoeStopTest(ScriptVm& vm) {
  StopChannel(vm.engine.audioManager, vm.engine.config.systemConfig.koeChannel, false);
}

}  // namespace

std::uint8_t KoeVolumeOf(const ScriptVm& vm, std::uint16_t character) {
  return character < vm.koeVolumes.size() ? vm.koeVolumes[character] : kVoiceMuted;
}

bool PlayVoiceFile(ScriptVm& vm, std::string_view file) {
  return PlaySoundFile(vm, vm.engine.config.systemConfig.koeChannel, SoundKind::Koe, file, false) ==
         PlayOutcome::Played;
}

bool ReportsMissingVoice(const ScriptVm& vm) { return ReportsMissingKind(vm, SoundKind::Koe); }

void InitScriptAudio(ScriptVm& vm) {
  const std::uint16_t channelCount = vm.engine.config.systemConfig.audioChannelCount;
  if (channelCount != 0) {
    vm.koeVolumes.assign(vm.engine.config.systemConfig.koeCharCount, kFullKoeVolume);
    vm.koeRepeatChar = 0;
    vm.koeRepeatFile.clear();
    vm.currentKoeChar = 0;
    for (std::uint16_t channel = 0; channel < channelCount; ++channel)
      ApplyPreset(vm, channel, kStartPreset);
    ApplyPreset(vm, vm.engine.config.systemConfig.bgmChannel, kStartBgmPreset);
    ApplyPreset(vm, vm.engine.config.systemConfig.koeChannel, kStartKoePreset);
    vm.koeStopOnPageEnd = 1;
  }
  SetVoiceLinkChannel(vm.engine.audioManager, vm.engine.config.systemConfig.koeChannel);
  SetVoiceLinkVolume(vm.engine.audioManager, 0);
  if (DebugMode(vm)) {
    const std::lock_guard lock(vm.engine.debug.sounds.mutex);
    vm.engine.debug.sounds.debugPlayedFlags.assign(channelCount, 0);
  }
}

void RegisterAudioCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Audio,
           {{"AudioPlay", AudioPlay},
            {"AudioStop", AudioStop},
            {"AudioPlayChk", AudioPlayChk},
            {"AudioVolume", AudioVolume},
            {"AudioRepeat", ChannelSetter<std::int32_t, SetRepeat, kAudioRepeat>},
            {"AudioFadeTime", AudioFadeTime},
            {"AudioFadeInTime", ChannelSetter<std::int32_t, SetFadeInTime, kAudioFadeInTime>},
            {"AudioFadeOutTime", ChannelSetter<std::int32_t, SetFadeOutTime, kAudioFadeOutTime>},
            {"AudioFadeMode", ChannelSetter<std::uint8_t, SetFadeMode, kAudioFadeMode>},
            {"AudioCrossFadeINVolume",
             ChannelSetter<std::int32_t, SetCrossFadeInVolume, kAudioCrossFadeINVolume>},
            {"AudioSetParmBGM", PresetCommand<kBgmPreset, kAudioSetParmBGM>},
            {"AudioSetParmSE", PresetCommand<kSePreset, kAudioSetParmSE>},
            {"AudioSetParmKOE", PresetCommand<kKoePreset, kAudioSetParmKOE>},
            {"BgmPlay", BgmPlay},
            {"BgmStop", BgmStop},
            {"KoePlay", KoePlay},
            {"KoeStop", KoeStop},
            {"KoeVolume", KoeVolume},
            {"KoeStopR", KoeStopR},
            {"AudioWait", AudioWaitCommand<AudioWaitForm{true, false}>},
            {"AudioWaitNotSkip", AudioWaitCommand<AudioWaitForm{false, false}>},
            {"AudioWaitInput", AudioWaitCommand<AudioWaitForm{true, true}>},
            {"AudioWaitInputNotSkip", AudioWaitCommand<AudioWaitForm{false, true}>},
            {"AudioVolumeMain", AudioVolumeMain},
            {"KoeRepeat", KoeRepeat},
            {"CheckAudioPlay", AudioPlayChk},
            {"VoiceLinkSet", VoiceLinkSet},
            {"VoiceLinkRelease", VoiceLinkRelease},
            {"VoiceLinkSetVolume", VoiceLinkSetVolume},
            {"KoePlayTest", KoePlayTest},
            {"KoeStopTest", KoeStopTest}});
}

}  // namespace ruvo
