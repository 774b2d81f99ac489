/*
 * Plays decoded sounds through voices of a SoundMixer and notes what happens in the headless log.
 * Open reads and decodes the data, then adds a voice; the instance passes its calls on to that
 * voice and removes it when destroyed. Its log id ties the lines of one sound together.
 */
#include "platform/sound.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/headless_log.h"

namespace ruvo::platform {
namespace {

// Incremented before use, so ids start at 1; atomic, so that sounds opened on different threads
// get different ids.
std::atomic<std::uint64_t> lastLogId{0};

void LogSound(std::uint64_t id, const std::string& event) {
  WriteHeadlessLog("sound " + event + " " + std::to_string(id));
}

std::optional<Bytes> ReadSoundBytes(const Path& path, std::uint64_t offset, std::uint64_t size) {
  // Size 0 means the whole file, and the offset is then ignored.
  if (size == 0) return ReadWholeFile(path);
  return ReadFileRange(path, offset, static_cast<std::size_t>(size));
}

}  // namespace

std::unique_ptr<SoundInstance> SoundInstance::Open(SoundMixer& mixer, const Path& path,
                                                   std::uint64_t offset, std::uint64_t size) {
  const std::string where =
      path.string() + " " + std::to_string(offset) + " " + std::to_string(size);
  std::optional<DecodedSound> sound;
  if (const std::optional<Bytes> bytes = ReadSoundBytes(path, offset, size))
    sound = DecodeSound(*bytes);
  // Reached both when reading and when decoding failed; no log id is used up.
  if (!sound) {
    WriteHeadlessLog("sound open failed " + where);
    return nullptr;
  }
  const std::uint64_t logId = ++lastLogId;
  WriteHeadlessLog("sound create " + std::to_string(logId) + " " + where);
  const SoundMixer::VoiceId voice =
      mixer.AddVoice(std::make_shared<const DecodedSound>(std::move(*sound)));
  return std::unique_ptr<SoundInstance>(new SoundInstance(mixer, voice, logId));
}

SoundInstance::SoundInstance(SoundMixer& mixer, SoundMixer::VoiceId voice, std::uint64_t logId)
    : mixer_(mixer), voice_(voice), logId_(logId) {}

SoundInstance::~SoundInstance() {
  mixer_.RemoveVoice(voice_);
  LogSound(logId_, "release");
}

// Only logs, as Open has already decoded the sound.
void SoundInstance::Preload() { LogSound(logId_, "preload"); }

void SoundInstance::Rewind() { mixer_.RewindVoice(voice_); }

void SoundInstance::Play(std::int32_t repeat) {
  mixer_.StartVoice(voice_, repeat);
  WriteHeadlessLog("sound play " + std::to_string(logId_) + " " + std::to_string(repeat));
}

void SoundInstance::Stop() {
  mixer_.StopVoice(voice_);
  LogSound(logId_, "stop");
}

// Fades set the volume every 10 ms; the log gets a line only when the shown value changes.
void SoundInstance::SetVolume(float volume) {
  mixer_.SetVoiceVolume(voice_, volume);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1f", volume);
  char before[16];
  std::snprintf(before, sizeof before, "%.1f", loggedVolume_);
  loggedVolume_ = volume;
  // Compares the values as shown, to one decimal: going from 0.52 to 0.54 logs nothing, as both
  // read 0.5, while 0.56 logs 0.6. The mixer has received the exact volume in each case.
  if (std::string_view(shown) != before) {
    WriteHeadlessLog("sound volume " + std::to_string(logId_) + " " + shown);
  }
}

bool SoundInstance::IsPlaying() const { return mixer_.IsVoicePlaying(voice_); }

bool SoundInstance::HasPlayed() const { return mixer_.HasVoicePlayed(voice_); }

}  // namespace ruvo::platform
