// The environment of a whole-program run headless below one temp folder: the control file and
// the event log there, and runtime, documents and home folders of its own.
#pragma once

#include <filesystem>

#include "support/scoped_env.h"

namespace ruvo::testing {

class HeadlessEnvironment {
 public:
  explicit HeadlessEnvironment(const std::filesystem::path& temp)
      : platform_("RUVO_PLATFORM", "headless"),
        script_("RUVO_HEADLESS_SCRIPT", (temp / "control.txt").string()),
        log_("RUVO_HEADLESS_LOG", (temp / "events.log").string()),
        runtime_("XDG_RUNTIME_DIR", (temp / "runtime").string()),
        documents_("XDG_DOCUMENTS_DIR", (temp / "documents").string()),
        home_("HOME", (temp / "home").string()) {
    for (const char* folder : {"runtime", "documents", "home"})
      std::filesystem::create_directories(temp / folder);
  }

 private:
  ScopedEnv platform_, script_, log_, runtime_, documents_, home_;
};

}  // namespace ruvo::testing
