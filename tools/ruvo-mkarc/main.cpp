// ruvo-mkarc OUTPUT FILE...: a resource archive holding the files under their file names.
#include <vector>

#include "common/archive_writer.h"
#include "common/tool_run.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mkarc", argc, argv, [](std::span<char*> args) {
    if (args.empty()) throw ToolError("usage: ruvo-mkarc OUTPUT FILE...");
    std::vector<ArchiveMember> members;
    for (const char* file : args.subspan(1)) {
      const ruvo::platform::Path path(file);
      members.push_back({ToGameText(path.filename().string(), path.string()), ReadInputFile(path)});
    }
    WriteOutputFile(args[0], EncodeArchive(members));
  });
}
