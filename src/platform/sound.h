// A sound opened from a part of a file and played through a mixer. Every operation is written to
// the headless log as a "sound ..." line (a no-op outside the headless backend).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/sound_mixer.h"

namespace ruvo::platform {

class SoundInstance {
 public:
  // Reads `size` bytes at `offset` of the file (the whole file when `size` is 0) and decodes them.
  // nullptr when the part cannot be read or is no sound this layer decodes.
  static std::unique_ptr<SoundInstance> Open(SoundMixer& mixer, const Path& path,
                                             std::uint64_t offset, std::uint64_t size);
  // Releases the sound: it leaves the mix at once.
  ~SoundInstance();
  SoundInstance(const SoundInstance&) = delete;
  SoundInstance& operator=(const SoundInstance&) = delete;

  // The decoded sound is in memory from the opening on; this only marks the request.
  void Preload();
  void Rewind();
  // Plays once and then `repeat` more times; -1 repeats endlessly.
  void Play(std::int32_t repeat);
  void Stop();
  // 0..100.
  void SetVolume(float volume);
  // False once the sound has ended or was stopped.
  bool IsPlaying() const;
  // True once Play has started the sound, also after it has ended: a sound of a few frames can
  // start and end between two looks at IsPlaying.
  bool HasPlayed() const;

 private:
  SoundInstance(SoundMixer& mixer, SoundMixer::VoiceId voice, std::uint64_t logId);

  SoundMixer& mixer_;
  const SoundMixer::VoiceId voice_;
  const std::uint64_t logId_;
  float loggedVolume_ = 100.0f;
};

}  // namespace ruvo::platform
