#include "platform/video_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/headless_log.h"
#include "platform/video_clock.h"

namespace ruvo::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Pictures converted ahead of their time, and the pictures kept for reuse (the queued ones, the
// one the sink shows and one more).
constexpr std::size_t kQueuedPictures = 3;
constexpr std::size_t kPicturePool = kQueuedPictures + 3;
// Sound kept ahead in the stream, and the stream's room (seconds).
constexpr double kSoundAheadSeconds = 0.5;
constexpr double kSoundBufferSeconds = 2.0;
// Silence put in front of a sound that starts after the picture, at most.
constexpr double kMaxSoundLeadIn = 2.0;
// A picture's time lies at most this far after the one before it (a damaged time stamp must not
// keep the video waiting).
constexpr double kMaxPictureGap = 2.0;
// Larger pictures are converted smaller, keeping their shape, so that the pictures held stay a few
// tens of megabytes whatever the file says (the presenter scales them to their place anyway).
constexpr double kMaxPicturePixels = 2560.0 * 1600.0;
// The longest sleep between two looks at the clock.
constexpr double kMaxSleepSeconds = 0.05;

struct QueuedPicture {
  std::shared_ptr<XrgbPicture> picture;
  double time = 0;
};

// The thread's own state while it plays.
struct Playback {
  Playback(VideoFile& file, VideoSink& sink, SoundStream* stream, std::uint32_t rate,
           std::atomic<std::uint64_t>& shown, std::atomic<std::uint64_t>& dropped)
      : file(file), sink(sink), stream(stream), rate(rate), shown(shown), dropped(dropped) {}

  VideoFile& file;
  VideoSink& sink;
  SoundStream* stream;  // null without sound
  std::uint32_t rate;   // the sound's frames per second
  std::atomic<std::uint64_t>& shown;
  std::atomic<std::uint64_t>& dropped;

  const SteadyClock::time_point start = SteadyClock::now();
  PlaybackClock clock;
  std::deque<QueuedPicture> queue;
  std::vector<std::shared_ptr<XrgbPicture>> pool;
  bool picturesEnded = false;
  double lastPictureTime = 0;
  double picturesEnd = 0;  // when the last picture's turn is over
  bool soundEnded = false;
  bool soundBlocked = false;  // the last feed could not go on: no need to wake for the sound
  bool firstSound = true;
  std::vector<std::int16_t> pending;  // sound not yet taken by the stream
  std::size_t pendingAt = 0;
  std::uint64_t soundFrames = 0;  // handed over in all, lead-in included

  double Now() {
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    if (stream == nullptr) return clock.Now(wall, std::nullopt);
    return clock.Now(wall, static_cast<double>(stream->PlayedFrames()) / rate);
  }

  double SoundEnd() const { return static_cast<double>(soundFrames) / std::max(rate, 1u); }
  bool SoundDone() const {
    return stream == nullptr || (soundEnded && pendingAt >= pending.size());
  }
  // The pictures are over and so is the sound handed over (a sound that is longer goes on being
  // handed over ahead of the clock; one that cannot be taken does not hold the end back).
  bool Finished(double now) const {
    return picturesEnded && queue.empty() && now >= std::max(picturesEnd, SoundEnd());
  }

  // Shows the latest picture whose time has come; those before it were too late.
  void ShowDue(double now) {
    std::shared_ptr<XrgbPicture> due;
    while (!queue.empty() && queue.front().time <= now) {
      if (due != nullptr) ++dropped;
      due = std::move(queue.front().picture);
      queue.pop_front();
    }
    if (due == nullptr) return;
    sink.ShowPicture(std::move(due));
    ++shown;
  }

  // A picture of the size the sink wants, not held by anyone else.
  std::shared_ptr<XrgbPicture> TakePicture() {
    const Point native = file.PictureSize();
    Point size = sink.PictureSize(native);
    if (size.x <= 0 || size.y <= 0) size = native;
    size = {std::min(size.x, kMaxVideoSide), std::min(size.y, kMaxVideoSide)};
    const double pixels = static_cast<double>(size.x) * size.y;
    if (pixels > kMaxPicturePixels) {
      const double scale = std::sqrt(kMaxPicturePixels / pixels);
      size = {std::max(1, static_cast<int>(size.x * scale)),
              std::max(1, static_cast<int>(size.y * scale))};
    }
    for (std::shared_ptr<XrgbPicture>& held : pool) {
      if (held.use_count() != 1) continue;
      // Whoever let go of it has finished reading it.
      std::atomic_thread_fence(std::memory_order_acquire);
      if (held->width != size.x || held->height != size.y)
        held = std::make_shared<XrgbPicture>(size.x, size.y);
      return held;
    }
    auto made = std::make_shared<XrgbPicture>(size.x, size.y);
    if (pool.size() < kPicturePool) pool.push_back(made);
    return made;
  }

  // Decodes and converts the next picture; false when none was queued.
  bool QueuePicture() {
    if (picturesEnded || queue.size() >= kQueuedPictures) return false;
    if (file.NextPicture() == Decoded::End) {
      picturesEnded = true;
      return false;
    }
    double time = file.PictureTime();
    if (!std::isfinite(time)) time = lastPictureTime;
    time = std::clamp(time, 0.0, lastPictureTime + kMaxPictureGap);
    lastPictureTime = time;
    const double frameSeconds = file.Info().frameSeconds;
    picturesEnd = std::max(picturesEnd, time + frameSeconds);
    // The next picture is due already: this one would never be seen.
    if (time + frameSeconds <= Now()) {
      ++dropped;
      return true;
    }
    std::shared_ptr<XrgbPicture> picture = TakePicture();
    if (!file.ConvertPicture(*picture)) {
      ++dropped;
      return true;
    }
    queue.push_back({std::move(picture), time});
    return true;
  }

  // Keeps the stream filled ahead of the clock.
  void FeedSound() {
    if (stream == nullptr) return;
    const auto ahead = static_cast<std::size_t>(kSoundAheadSeconds * rate);
    soundBlocked = false;
    for (;;) {
      if (pendingAt < pending.size()) {
        pendingAt += 2 * stream->Push(std::span(pending).subspan(pendingAt));
        if (pendingAt < pending.size()) return;  // the stream is full
      }
      if (soundEnded || stream->BufferedFrames() >= ahead) return;
      const Decoded decoded = file.NextSound();
      if (decoded == Decoded::NotYet) {
        soundBlocked = true;
        return;
      }
      if (decoded == Decoded::End) {
        soundEnded = true;
        return;
      }
      const std::span<const std::int16_t> sound = file.Sound();
      pending.clear();
      pendingAt = 0;
      if (firstSound) {
        firstSound = false;
        const double leadIn = std::clamp(file.SoundTime(), 0.0, kMaxSoundLeadIn);
        pending.assign(2 * static_cast<std::size_t>(leadIn * rate), 0);
      }
      pending.insert(pending.end(), sound.begin(), sound.end());
      soundFrames += pending.size() / 2;
    }
  }

  // How long the thread may sleep before something is due.
  double SleepSeconds(double now) const {
    double wait = kMaxSleepSeconds;
    if (!queue.empty()) wait = std::min(wait, queue.front().time - now);
    if (!picturesEnded && queue.size() < kQueuedPictures) wait = 0;
    if (picturesEnded && queue.empty())
      wait = std::min(wait, std::max(picturesEnd, SoundEnd()) - now);
    if (stream != nullptr && !SoundDone() && !soundBlocked) {
      const double buffered = static_cast<double>(stream->BufferedFrames()) / rate;
      wait = std::min(wait, buffered - kSoundAheadSeconds / 2);
    }
    return std::max(wait, 0.0);
  }
};

std::string PathText(const Path& path) { return path.string(); }

}  // namespace

std::unique_ptr<VideoPlayer> VideoPlayer::Open(const Path& path, SoundMixer* mixer, VideoSink& sink,
                                               std::string& error) {
  std::unique_ptr<VideoFile> file =
      VideoFile::Open(path, mixer != nullptr ? mixer->OutputRate() : 0, error);
  if (file == nullptr) {
    WriteHeadlessLog("video open failed " + PathText(path) + ": " + error);
    return nullptr;
  }
  const VideoInfo& info = file->Info();
  WriteHeadlessLog("video open " + PathText(path) + " " + std::to_string(info.width) + " " +
                   std::to_string(info.height));
  return std::unique_ptr<VideoPlayer>(new VideoPlayer(std::move(file), mixer, sink));
}

VideoPlayer::VideoPlayer(std::unique_ptr<VideoFile> file, SoundMixer* mixer, VideoSink& sink)
    : file_(std::move(file)), mixer_(file_->Info().hasSound ? mixer : nullptr), sink_(sink) {}

VideoPlayer::~VideoPlayer() {
  {
    const std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (mixer_ != nullptr && voice_.load() != 0) mixer_->RemoveVoice(voice_.load());
  WriteHeadlessLog("video close");
}

void VideoPlayer::Play() {
  {
    const std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
  }
  if (mixer_ != nullptr) {
    const auto rate = mixer_->OutputRate();
    stream_ = std::make_shared<SoundStream>(static_cast<std::size_t>(kSoundBufferSeconds * rate));
    const SoundMixer::VoiceId voice = mixer_->AddStreamVoice(stream_);
    mixer_->SetVoiceVolume(voice, static_cast<float>(volume_.load()) / 10.0f);
    mixer_->StartVoice(voice, 0);
    voice_ = voice;
  }
  mode_ = VideoMode::Playing;
  WriteHeadlessLog("video play");
  thread_ = std::thread([this] { Run(); });
}

void VideoPlayer::SetVolume(std::int32_t volume) {
  volume = std::clamp(volume, 0, kFullVideoVolume);
  if (volume_.exchange(volume) != volume)
    WriteHeadlessLog("video volume " + std::to_string(volume));
  if (mixer_ != nullptr && voice_.load() != 0)
    mixer_->SetVoiceVolume(voice_.load(), static_cast<float>(volume) / 10.0f);
}

Point VideoPlayer::Size() const { return {file_->Info().width, file_->Info().height}; }

bool VideoPlayer::WaitUntilStopped(std::uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return ended_ || !started_; });
}

void VideoPlayer::Run() {
  Playback playback(*file_, sink_, stream_.get(), mixer_ != nullptr ? mixer_->OutputRate() : 0,
                    shown_, dropped_);
  for (;;) {
    const double now = playback.Now();
    playback.ShowDue(now);
    playback.FeedSound();
    playback.QueuePicture();
    if (playback.Finished(playback.Now())) break;
    const double sleep = playback.SleepSeconds(playback.Now());
    std::unique_lock lock(mutex_);
    if (sleep > 0)
      wake_.wait_for(lock, std::chrono::duration<double>(sleep), [this] { return stopRequested_; });
    if (stopRequested_) return;
  }
  if (mixer_ != nullptr) mixer_->RemoveVoice(voice_.exchange(0));
  mode_ = VideoMode::Stopped;
  WriteHeadlessLog("video end");
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  wake_.notify_all();
}

}  // namespace ruvo::platform
