// ruvo-mkpack [--loop-frame N] OUTPUT FRAME:MS...: a frame pack. Each FRAME is a picture file
// ("RUVOCG00" or "RUVOCG01") or a PNG, which is coded as "RUVOCG00" with its transparency as mask;
// MS is the time the frame stays on screen in milliseconds.
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "common/cg_writer.h"
#include "common/frame_pack_writer.h"
#include "common/tool_run.h"

namespace {

using namespace ruvo::tools;

// The whole text must be decimal digits that fit 32 bits: "100" gives 100 and "0" gives 0, while
// "", "+5", "-1", "10ms" and "4294967296" all throw.
std::uint32_t ParseCount(std::string_view text, std::string_view what) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw ToolError("\"" + std::string(text) + "\" is not a valid " + std::string(what));
  }
  return value;
}

PackFrame ReadFrame(std::string_view argument) {
  // Splitting at the last colon lets the path hold colons of its own: "C:/a.png:40" gives
  // "C:/a.png" and 40.
  const std::size_t colon = argument.rfind(':');
  if (colon == std::string_view::npos) {
    throw ToolError("\"" + std::string(argument) + "\": a frame is written FILE:MS");
  }
  const ruvo::platform::Path path(std::string(argument.substr(0, colon)));
  PackFrame frame{ReadInputFile(path), ParseCount(argument.substr(colon + 1), "duration in ms")};
  // The length is capped at the file size, so a file shorter than 8 bytes is not read past its end
  // and just matches no signature. The view points into frame.file and must not be used once that
  // is replaced.
  const std::string_view head(reinterpret_cast<const char*>(frame.file.data()),
                              std::min<std::size_t>(frame.file.size(), 8));
  if (head == "RUVOCG00" || head == "RUVOCG01") return frame;
  if (head == "\x89PNG\r\n\x1A\n") {
    // The encoder takes the path, not the bytes already read; its result replaces the PNG bytes
    // while the parsed duration stays in the frame.
    frame.file = EncodeCgFromPng(path, {}, CgFormat::Cg00);
    return frame;
  }
  throw ToolError(path.string() + ": neither a picture file nor a PNG");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("ruvo-mkpack", argc, argv, [](std::span<char*> args) {
    constexpr const char* kUsage = "usage: ruvo-mkpack [--loop-frame N] OUTPUT FRAME:MS...";
    std::uint32_t loopFrame = 0;
    std::vector<std::string_view> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      if (arg == "--loop-frame" && i + 1 < args.size()) {
        loopFrame = ParseCount(args[++i], "loop frame");
      } else if (arg.starts_with("--")) {
        throw ToolError(kUsage);
      } else {
        rest.push_back(arg);
      }
    }
    if (rest.size() < 2) throw ToolError(kUsage);
    std::vector<PackFrame> frames;
    // The first plain argument is the output, so frames start at index 1 and keep their command
    // line order. Options may stand anywhere between them.
    for (std::size_t i = 1; i < rest.size(); ++i) frames.push_back(ReadFrame(rest[i]));
    WriteOutputFile(rest[0], EncodeFramePack(frames, loopFrame));
  });
}
