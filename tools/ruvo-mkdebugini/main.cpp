// ruvo-mkdebugini SYSTEM_DAT OUTPUT [--section NAME] [KEY=VALUE]...
// Writes a debug ini that unlocks the game of SYSTEM_DAT: section "Debug" with its DebugKey, then
// every KEY=VALUE in the section named by the last --section before it ("Debug" before the first).
// Values are UTF-8 and are written in the game code page.
#include <string>
#include <string_view>
#include <vector>

#include "common/debug_ini_writer.h"
#include "common/tool_run.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mkdebugini", argc, argv, [](std::span<char*> args) {
    const ToolError usage(
        "usage: ruvo-mkdebugini SYSTEM_DAT OUTPUT [--section NAME] [KEY=VALUE]...");
    if (args.size() < 2) throw usage;
    std::vector<DebugIniEntry> entries;
    std::string section = "Debug";
    for (std::size_t i = 2; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      if (arg == "--section" && i + 1 < args.size()) {
        section = args[++i];
        continue;
      }
      const std::size_t equals = arg.find('=');
      if (equals == std::string_view::npos) throw usage;
      entries.push_back(
          {section, std::string(arg.substr(0, equals)), std::string(arg.substr(equals + 1))});
    }
    const std::string text = BuildDebugIni(ReadInputFile(args[0]), entries);
    WriteOutputFile(args[1], TextBytes(text));
  });
}
