// A sound that arrives while it plays: a producer (the video player) pushes stereo 16-bit frames at
// the mixer's output rate, and the mixer pulls them as it mixes. The buffer is bounded; what the
// mixer asks for while it is empty comes out as silence and is not counted as played.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace ruvo::platform {

class SoundStream {
 public:
  explicit SoundStream(std::size_t capacityFrames);
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Takes as many whole frames of `stereo` (two samples a frame) as there is room for; returns
  // how many it took.
  std::size_t Push(std::span<const std::int16_t> stereo);
  // Fills the start of `stereo` with up to its length of buffered frames; returns how many.
  std::size_t Pull(std::span<std::int16_t> stereo);
  // Drops up to `frames` buffered frames as if they had been played; returns how many.
  std::size_t Skip(std::size_t frames);

  std::size_t BufferedFrames() const;
  std::size_t FreeFrames() const;
  // Frames pulled or skipped since the stream was made.
  std::uint64_t PlayedFrames() const { return played_.load(); }

 private:
  mutable std::mutex mutex_;  // guards the ring below
  std::vector<std::int16_t> ring_;
  std::size_t head_ = 0;  // frame index of the oldest buffered frame
  std::size_t count_ = 0;
  std::atomic<std::uint64_t> played_{0};
};

}  // namespace ruvo::platform
