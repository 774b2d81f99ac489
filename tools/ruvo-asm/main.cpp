// ruvo-asm [--key KEYCODE] [--game-id GAMEID] [--codepage 932|936] -o OUTPUT.sdt INPUT.txt
// Assembles the text form of a scenario into a scenario file. The key code and game id are the
// game's configured seenKeyCode and gameId. Errors go to stderr as "file:line: message"; the output
// file is written only when there are none.
#include <cstdio>
#include <string>

#include "common/script_assembler.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

int Usage() {
  std::fputs("usage: ruvo-asm [--key KEYCODE] [--game-id GAMEID] [--codepage 932|936] -o OUTPUT INPUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ruvo::AssemblerOptions options;
  options.codePage = ruvo::platform::GameCodePage();
  std::string output;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--key" && hasValue) {
      options.keyCode = argv[++i];
    } else if (arg == "--game-id" && hasValue) {
      options.gameId = argv[++i];
    } else if (arg == "--codepage" && hasValue) {
      const std::string page = argv[++i];
      if (page != "932" && page != "936") return Usage();
      options.codePage = std::stoi(page);
    } else if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else if (!arg.starts_with("-") && input.empty()) {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  const auto source = ruvo::platform::ReadWholeFile(input);
  if (!source) {
    std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
    return 1;
  }
  options.sourceName = input;
  const ruvo::AssemblyResult result = ruvo::AssembleScenario(
      std::string_view(reinterpret_cast<const char*>(source->data()), source->size()), options);
  for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
  if (!result.Ok()) return 1;
  if (!ruvo::platform::WriteFileAtomically(output, result.file)) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}
