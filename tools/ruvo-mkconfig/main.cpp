// ruvo-mkconfig DESCRIPTION OUTPUT: system.dat from its text description.
#include <string>

#include "common/config_description.h"
#include "common/tool_run.h"

// The description is read whole as bytes and passed on as text together with its path, and OUTPUT
// is written only after BuildSystemDat has returned without throwing.
int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mkconfig", argc, argv, [](std::span<char*> args) {
    if (args.size() != 2) throw ToolError("usage: ruvo-mkconfig DESCRIPTION OUTPUT");
    const Bytes description = ReadInputFile(args[0]);
    const std::string text(description.begin(), description.end());
    WriteOutputFile(args[1], BuildSystemDat(text, args[0]));
  });
}
