// A video file read and decoded with the system's media libraries: its pictures one at a time,
// converted to 32-bit pictures of the size asked for, and its sound as stereo 16-bit frames at the
// rate asked for. The file is read through this class alone (no other file, protocol or nested
// resource is opened on its behalf), only container formats that carry video are accepted, and
// sizes are checked before anything is allocated for them. Data that stops decoding ends the video
// there, as if the file ended.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/frame_pixels.h"

namespace ruvo::platform {

// Larger pictures are refused.
constexpr int kMaxVideoSide = 8192;
constexpr std::int64_t kMaxVideoPixels = 4096 * 4096;

struct VideoInfo {
  int width = 0;
  int height = 0;
  bool hasSound = false;       // a sound stream is decoded
  double frameSeconds = 0;     // the length of one picture
  double durationSeconds = 0;  // 0 when the container does not say
};

enum class Decoded {
  Yes,
  NotYet,  // (sound) the other stream's data ahead of it has to be taken first
  End,
};

class VideoFile {
 public:
  // `soundRate` 0: the sound is not decoded. nullptr with `error` set when the file cannot be
  // read, is no video this layer plays, or its picture is too large.
  static std::unique_ptr<VideoFile> Open(const Path& path, std::uint32_t soundRate,
                                         std::string& error);
  static std::unique_ptr<VideoFile> OpenBytes(std::vector<std::uint8_t> bytes,
                                              std::uint32_t soundRate, std::string& error);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  const VideoInfo& Info() const;

  // Decodes the next picture; Yes or End.
  Decoded NextPicture();
  // The last picture's time in seconds from the start of the video, and its size.
  double PictureTime() const;
  Point PictureSize() const;
  // Converts the last picture into `target`, scaled to the target's size. False when there is no
  // picture or it cannot be converted.
  bool ConvertPicture(XrgbPicture& target);

  // Decodes the next block of sound; NotYet while too much picture data lies ahead of it.
  Decoded NextSound();
  double SoundTime() const;
  // Interleaved stereo frames at the sound rate.
  std::span<const std::int16_t> Sound() const;

  struct Impl;

 private:
  explicit VideoFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ruvo::platform
