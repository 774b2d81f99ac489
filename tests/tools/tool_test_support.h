// Helpers for the authoring-tool tests: running a tool program, writing PNG fixtures and the small
// independent decoders the writers are checked against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo::tools::test {

using Bytes = std::vector<std::uint8_t>;

using ruvo::testing::TempFolder;

struct ToolRun {
  int exitCode = -1;
  std::string errors;  // what the tool wrote to stderr
};
// Runs build/NAME with `args`; stderr is captured in a file inside `scratch`.
ToolRun RunToolProgram(const std::string& name, const std::vector<std::string>& args,
                       const TempFolder& scratch);

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
using ruvo::testing::WriteText;

// Writes an 8-bit PNG; `channels` 1 (grey), 3 (RGB) or 4 (RGBA); rows top-down.
void WritePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
              int channels, std::span<const std::uint8_t> pixels);
// A PNG of 8- or 16-bit samples (`channels` 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), written
// as given, with a gAMA chunk when `gamma` is above 0 and, for grey or RGB, a tRNS chunk naming
// the grey (or the grey colour) `transparent` when it is 0 or more.
struct PngLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;
  int bits = 8;
  double gamma = 0;
  int transparent = -1;
};
void WritePngSamples(const std::filesystem::path& path, const PngLayout& layout,
                     std::span<const std::uint16_t> samples);
struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgb;  // top-down rows as the file stores them
};
DecodedPng DecodePngBytes(std::span<const std::uint8_t> png);

std::uint32_t ReadLe(std::span<const std::uint8_t> bytes, std::size_t at, int size);

// Decodes run-length coded elements from `stream` until `count` elements are out; `consumed`
// receives the number of stream bytes used. Fails the calling test on a malformed stream.
Bytes DecodeRuns(std::span<const std::uint8_t> stream, std::size_t elementSize, std::size_t count,
                 std::size_t& consumed);

// Independent readings of the two picture formats back into top-down rows (RGB, and mask values);
// they fail the calling test on anything the format does not allow.
struct Cg00Contents {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t pixelPartSize = 0;
  std::uint32_t maskSize = 0;
  Bytes rgb;
  Bytes mask;
};
Cg00Contents ReadCg00(const Bytes& file);

struct Cg01Contents {
  DecodedPng picture;
  DecodedPng mask;
  std::uint32_t maskLength = 0;
};
Cg01Contents ReadCg01(const Bytes& file);

}  // namespace ruvo::tools::test
