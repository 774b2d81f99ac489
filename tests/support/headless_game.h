// Runs the program headless on a game folder, as a player would: its own home, documents and
// runtime folders below a scratch folder, the player's control file, and the events it logged.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/headless_events.h"
#include "support/programs.h"
#include "support/scoped_env.h"

namespace ruvo::testing {

struct HeadlessRun {
  int exitCode = -1;
  std::vector<std::string> events;
};

// `control` is the text of the control file; the control file and the log are written into
// `scratch`.
inline HeadlessRun RunHeadlessGame(const std::filesystem::path& scratch,
                                   const std::filesystem::path& game, const std::string& control) {
  WriteText(scratch / "control.txt", control);
  const ScopedEnv env[] = {
      {"RUVO_PLATFORM", "headless"},
      {"RUVO_HEADLESS_SCRIPT", (scratch / "control.txt").string()},
      {"RUVO_HEADLESS_LOG", (scratch / "events.log").string()},
      {"XDG_RUNTIME_DIR", (scratch / "runtime").string()},
      {"XDG_DOCUMENTS_DIR", (scratch / "documents").string()},
      {"HOME", (scratch / "home").string()},
  };
  for (const char* folder : {"runtime", "documents", "home"})
    std::filesystem::create_directories(scratch / folder);
  HeadlessRun run;
  run.exitCode = RunProgram({std::string(RUVO_BINARY_DIR) + "/ruvo", game.string()}).exitCode;
  run.events = ReadHeadlessEvents(scratch / "events.log");
  return run;
}

}  // namespace ruvo::testing
