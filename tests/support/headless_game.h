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

// The environment of a whole-program run headless below `scratch`: the control file
// (scratch/control.txt) and the event log (scratch/events.log) there, and runtime, documents and
// home folders of its own.
class HeadlessEnvironment {
 public:
  explicit HeadlessEnvironment(const std::filesystem::path& scratch)
      : platform_("RUVO_PLATFORM", "headless"),
        script_("RUVO_HEADLESS_SCRIPT", (scratch / "control.txt").string()),
        log_("RUVO_HEADLESS_LOG", (scratch / "events.log").string()),
        runtime_("XDG_RUNTIME_DIR", (scratch / "runtime").string()),
        documents_("XDG_DOCUMENTS_DIR", (scratch / "documents").string()),
        home_("HOME", (scratch / "home").string()) {
    for (const char* folder : {"runtime", "documents", "home"})
      std::filesystem::create_directories(scratch / folder);
  }

 private:
  ScopedEnv platform_, script_, log_, runtime_, documents_, home_;
};

struct HeadlessRun {
  int exitCode = -1;
  std::vector<std::string> events;
};

// `control` is the text of the control file.
inline HeadlessRun RunHeadlessGame(const std::filesystem::path& scratch,
                                   const std::filesystem::path& game, const std::string& control) {
  WriteText(scratch / "control.txt", control);
  const HeadlessEnvironment environment(scratch);
  HeadlessRun run;
  run.exitCode = RunProgram({std::string(RUVO_BINARY_DIR) + "/ruvo", game.string()}).exitCode;
  run.events = ReadHeadlessEvents(scratch / "events.log");
  return run;
}

}  // namespace ruvo::testing
