// ruvo-mkmask MASK.png OUTPUT: a "RUVOMSK0" transition mask from a grey picture.
#include "common/mask_writer.h"
#include "common/png_io.h"
#include "common/tool_run.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mkmask", argc, argv, [](std::span<char*> args) {
    if (args.size() != 2) throw ToolError("usage: ruvo-mkmask MASK.png OUTPUT");
    WriteOutputFile(args[1], EncodeMsk0(ReadGreyPng(args[0]), args[0]));
  });
}
