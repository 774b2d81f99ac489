// ruvo-asm [--key KEYCODE] [--game-id GAMEID] [--codepage 932|936] -o OUTPUT.sdt INPUT.txt
// Assembles the text form of a scenario into a scenario file. The key code and game id are the
// game's configured seenKeyCode and gameId. Faults are reported as "file:line: message"; the output
// file is written only when there are none.
#include <string>
#include <string_view>

#include "common/script_assembler.h"
#include "common/tool_run.h"
#include "platform/codepage.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-asm", argc, argv, [](std::span<char*> args) {
    const ToolError usage(
        "usage: ruvo-asm [--key KEYCODE] [--game-id GAMEID] [--codepage 932|936] -o OUTPUT INPUT");
    AssemblerOptions options;
    options.codePage = ruvo::platform::GameCodePage();
    std::string output;
    std::string input;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      const bool hasValue = i + 1 < args.size();
      if (arg == "--key" && hasValue) {
        options.keyCode = args[++i];
      } else if (arg == "--game-id" && hasValue) {
        options.gameId = args[++i];
      } else if (arg == "--codepage" && hasValue) {
        const std::string_view page = args[++i];
        if (page != "932" && page != "936") throw usage;
        options.codePage = page == "936" ? 936 : 932;
      } else if (arg == "-o" && hasValue) {
        output = args[++i];
      } else if (!arg.starts_with("-") && input.empty()) {
        input = arg;
      } else {
        throw usage;
      }
    }
    if (input.empty() || output.empty()) throw usage;

    const Bytes source = ReadInputFile(input);
    options.sourceName = input;
    const AssemblyResult result = AssembleScenario(
        std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), options);
    if (!result.Ok()) {
      std::string text;
      for (const std::string& error : result.errors) text += (text.empty() ? "" : "\n") + error;
      throw ToolError(text);
    }
    WriteOutputFile(output, result.file);
  });
}
