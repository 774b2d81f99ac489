// ruvo-mksave local|global OUTPUT: a local or global save file of a small sample game (the seeds
// of the save readers' fuzz targets).
#include "common/sample_save.h"
#include "common/tool_run.h"

int main(int argc, char** argv) {
  using namespace ruvo::tools;
  return RunTool("ruvo-mksave", argc, argv, [](std::span<char*> args) {
    const std::string_view kind = args.size() == 2 ? args[0] : "";
    if (kind != "local" && kind != "global")
      throw ToolError("usage: ruvo-mksave local|global OUTPUT");
    SampleSaveGame game;
    WriteOutputFile(args[1], kind == "local" ? SampleLocalSave(game) : SampleGlobalSave(game));
  });
}
