/*
 * Keeps stereo frames in a ring guarded by one mutex: Push appends behind the buffered frames,
 * Pull copies from the oldest one on, and Skip moves past frames without copying. No call waits
 * for room or for data; each handles what it can and returns that count.
 */
#include "platform/sound_stream.h"

#include <algorithm>

namespace ruvo::platform {

SoundStream::SoundStream(std::size_t capacityFrames)
    : ring_(2 * std::max<std::size_t>(capacityFrames, 1)) {}

std::size_t SoundStream::Push(std::span<const std::int16_t> stereo) {
  const std::lock_guard lock(mutex_);
  const std::size_t capacity = ring_.size() / 2;
  const std::size_t frames = std::min(stereo.size() / 2, capacity - count_);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t tail = (head_ + count_) % capacity;
    // A run stops at the ring's end and the next pass wraps: with capacity 8, head 6 and nothing
    // buffered, 5 frames go in as 2 and then 3.
    const std::size_t run = std::min(frames - done, capacity - tail);
    std::copy_n(stereo.begin() + 2 * done, 2 * run, ring_.begin() + 2 * tail);
    done += run;
    count_ += run;
  }
  return frames;
}

std::size_t SoundStream::Pull(std::span<std::int16_t> stereo) {
  const std::lock_guard lock(mutex_);
  const std::size_t capacity = ring_.size() / 2;
  const std::size_t frames = std::min(stereo.size() / 2, count_);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t run = std::min(frames - done, capacity - head_);
    std::copy_n(ring_.begin() + 2 * head_, 2 * run, stereo.begin() + 2 * done);
    done += run;
    head_ = (head_ + run) % capacity;
    count_ -= run;
  }
  played_ += frames;
  return frames;
}

std::size_t SoundStream::Skip(std::size_t frames) {
  const std::lock_guard lock(mutex_);
  frames = std::min(frames, count_);
  head_ = (head_ + frames) % (ring_.size() / 2);
  count_ -= frames;
  played_ += frames;
  return frames;
}

std::size_t SoundStream::BufferedFrames() const {
  const std::lock_guard lock(mutex_);
  return count_;
}

std::size_t SoundStream::FreeFrames() const {
  const std::lock_guard lock(mutex_);
  return ring_.size() / 2 - count_;
}

}  // namespace ruvo::platform
