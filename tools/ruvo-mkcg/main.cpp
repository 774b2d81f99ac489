// ruvo-mkcg [--cg01] [--mask MASK.png] PICTURE.png OUTPUT: a "RUVOCG00" picture file (or "RUVOCG01"
// with --cg01). The mask is MASK.png when given, else the PNG's transparency when some pixel is not
// opaque, else none.
#include <string_view>
#include <vector>

#include "common/cg_writer.h"
#include "common/tool_run.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mkcg", argc, argv, [](std::span<char*> args) {
    constexpr const char* kUsage = "usage: ruvo-mkcg [--cg01] [--mask MASK.png] PICTURE.png OUTPUT";
    CgFormat format = CgFormat::Cg00;
    ruvo::platform::Path mask;
    std::vector<std::string_view> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      if (arg == "--cg01") {
        format = CgFormat::Cg01;
      } else if (arg == "--mask" && i + 1 < args.size()) {
        mask = args[++i];
      } else if (arg.starts_with("--")) {
        throw ToolError(kUsage);
      } else {
        files.push_back(arg);
      }
    }
    if (files.size() != 2) throw ToolError(kUsage);
    WriteOutputFile(files[1], EncodeCgFromPng(files[0], mask, format));
  });
}
