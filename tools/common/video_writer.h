// Test videos for the sample game, the tests and the benchmarks, made with the system's media
// libraries: every second of the clip has one background colour, a white square moves along the
// top sixth of the picture, and the sound is a steady tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/tool_run.h"

namespace ruvo::tools {

struct TestVideoSpec {
  int width = 320;
  int height = 240;
  int framesPerSecond = 30;
  double seconds = 2;
  std::string videoCodec = "mpeg1video";  // encoder names of the media libraries
  std::string container = "mpeg";
  bool sound = true;
  std::string soundCodec = "mp2";
  double toneHz = 440;
  // 0x00RRGGBB, one for each second in turn.
  std::vector<std::uint32_t> colours = {0x2040C0, 0x20A040, 0xC04020};
  // Fine moving detail over the whole picture, so that the encoder has as much to code as with
  // a film (for the benchmarks); the bit rate then defaults to 3 Mbit/s.
  bool busy = false;
  std::int64_t bitRate = 0;  // 0: chosen from the size
};

// The encoded file; a ToolError when an encoder or the container cannot be had.
Bytes EncodeTestVideo(const TestVideoSpec& spec);

// Whether the media libraries have an encoder of that name.
bool HasVideoEncoder(const std::string& name);

}  // namespace ruvo::tools
