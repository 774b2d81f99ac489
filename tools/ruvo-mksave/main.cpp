// ruvo-mksave local OUTPUT: a local save file of a small sample game (the seeds of the save
// readers' fuzz targets).
#include "common/sample_save.h"
#include "common/tool_run.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mksave", argc, argv, [](std::span<char*> args) {
    if (args.size() != 2 || std::string_view(args[0]) != "local") {
      throw ToolError("usage: ruvo-mksave local OUTPUT");
    }
    SampleSaveGame game;
    WriteOutputFile(args[1], SampleLocalSave(game));
  });
}
