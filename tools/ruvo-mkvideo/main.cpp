// ruvo-mkvideo [--size WxH] [--fps N] [--seconds S] [--codec NAME] [--container NAME] [--silent]
// OUTPUT: a test video (one background colour a second, a moving square, a tone).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/tool_run.h"
#include "common/video_writer.h"

namespace {

using ruvo::tools::ToolError;

constexpr const char* kUsage =
    "usage: ruvo-mkvideo [--size WxH] [--fps N] [--seconds S] [--codec NAME] [--container NAME] "
    "[--silent] OUTPUT";

// Fractions and exponents pass, but the whole text must be one number above zero. The copy
// supplies the terminating null that strtod needs and a string_view does not promise. Writing the
// test as !(value > 0) also turns away NaN, which value <= 0 would let through.
double Number(std::string_view text) {
  char* end = nullptr;
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || *end != '\0' || !(value > 0)) throw ToolError(std::string(kUsage));
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mkvideo", argc, argv, [](std::span<char*> args) {
    TestVideoSpec spec;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      // An option that lacks its value because it comes last matches no branch below and ends in
      // the usage error.
      const bool hasValue = i + 1 < args.size();
      if (arg == "--silent") {
        spec.sound = false;
      } else if (arg == "--size" && hasValue) {
        const std::string_view size = args[++i];
        const std::size_t x = size.find('x');
        if (x == std::string_view::npos) throw ToolError(kUsage);
        // The cast drops any fraction, so "640.9x360" gives a width of 640 and a height of 360.
        spec.width = static_cast<int>(Number(size.substr(0, x)));
        spec.height = static_cast<int>(Number(size.substr(x + 1)));
      } else if (arg == "--fps" && hasValue) {
        spec.framesPerSecond = static_cast<int>(Number(args[++i]));
      } else if (arg == "--seconds" && hasValue) {
        spec.seconds = Number(args[++i]);
      } else if (arg == "--codec" && hasValue) {
        spec.videoCodec = args[++i];
      } else if (arg == "--container" && hasValue) {
        spec.container = args[++i];
      } else if (!arg.starts_with("--") && output.empty()) {
        // Only the first plain argument is taken; a second one finds output already filled and
        // falls through to the usage error.
        output = arg;
      } else {
        throw ToolError(kUsage);
      }
    }
    if (output.empty()) throw ToolError(kUsage);
    WriteOutputFile(output, EncodeTestVideo(spec));
  });
}
