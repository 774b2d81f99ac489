// The clips the video tests play, made once per test program with the authoring tools' writer: a
// colour for each second (kClipColours), a tone, 30 pictures a second.
#pragma once

#include <cstdint>
#include <string>

#include "common/video_writer.h"

namespace ruvo::testing {

constexpr std::uint32_t kClipColours[] = {0x2040C0, 0x20A040, 0xC04020};

inline tools::TestVideoSpec ClipSpec(int width, int height, double seconds) {
  tools::TestVideoSpec spec;
  spec.width = width;
  spec.height = height;
  spec.seconds = seconds;
  spec.colours.assign(std::begin(kClipColours), std::end(kClipColours));
  return spec;
}

// Two seconds of 160 x 120 in an MPEG program stream with MPEG-1 pictures and MPEG audio.
inline const tools::Bytes& TwoSecondClip() {
  static const tools::Bytes clip = tools::EncodeTestVideo(ClipSpec(160, 120, 2));
  return clip;
}

// Half a second of the same.
inline const tools::Bytes& ShortClip() {
  static const tools::Bytes clip = tools::EncodeTestVideo(ClipSpec(160, 120, 0.5));
  return clip;
}

// Whether a decoded colour is within a lossy coder's reach of `expected` (0x00RRGGBB).
inline bool NearVideoColour(std::uint32_t actual, std::uint32_t expected, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (a - e > tolerance || e - a > tolerance) return false;
  }
  return true;
}

}  // namespace ruvo::testing
