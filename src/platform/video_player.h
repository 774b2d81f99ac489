// Plays one video file into a sink and the mixer. A thread of its own decodes the file, hands each
// picture to the sink when the video's clock reaches its time and feeds the sound into a stream
// voice of the mixer; the clock follows the sound (video_clock.h). A picture whose turn has passed
// before it could be shown is dropped. The player stops by itself at the end of the file, or where
// its data stops decoding, and stays stopped with its last picture shown until it is destroyed.
// Every step is written to the headless log as a "video ..." line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/sound_mixer.h"
#include "platform/video_file.h"
#include "platform/video_sink.h"

namespace ruvo::platform {

enum class VideoMode : std::uint8_t { Stopped, Playing };

// The media window's volume scale: 1000 plays the sound as recorded.
constexpr std::int32_t kFullVideoVolume = 1000;

struct VideoStats {
  std::uint64_t shown = 0;
  std::uint64_t dropped = 0;
};

class VideoPlayer {
 public:
  // `mixer` null: the video plays without its sound. The sink must outlive the player. nullptr
  // with `error` set when the file cannot be opened as a video.
  static std::unique_ptr<VideoPlayer> Open(const Path& path, SoundMixer* mixer, VideoSink& sink,
                                           std::string& error);
  // Stops the thread and takes the sound out of the mix.
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Plays from the start; a second call does nothing.
  void Play();
  VideoMode Mode() const { return mode_.load(); }
  // Clamped to 0..1000; applied at once, also before Play.
  void SetVolume(std::int32_t volume);
  Point Size() const;
  VideoStats Stats() const { return {shown_.load(), dropped_.load()}; }
  // Sleeps until the video has stopped or `timeoutMs` has passed; true when it has stopped.
  bool WaitUntilStopped(std::uint32_t timeoutMs);

 private:
  VideoPlayer(std::unique_ptr<VideoFile> file, SoundMixer* mixer, VideoSink& sink);
  void Run();

  std::unique_ptr<VideoFile> file_;  // used by the thread alone once it runs
  SoundMixer* const mixer_;
  VideoSink& sink_;
  std::shared_ptr<SoundStream> stream_;  // null without sound
  std::atomic<SoundMixer::VoiceId> voice_{0};
  std::atomic<std::int32_t> volume_{kFullVideoVolume};
  std::atomic<VideoMode> mode_{VideoMode::Stopped};
  std::atomic<std::uint64_t> shown_{0};
  std::atomic<std::uint64_t> dropped_{0};

  std::mutex mutex_;  // guards the three below; `wake_` is signalled when one changes
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool started_ = false;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace ruvo::platform
