// Runs the sample game on the SDL backend, on the caller's DISPLAY, as a player starts it: from a
// copy of the built game folder (the game writes its save folder next to itself), with a home and
// a runtime folder of its own and no sound card.
#pragma once

#include <spawn.h>

#include <filesystem>
#include <string>

#include "support/scoped_env.h"

extern char** environ;

namespace ruvo::testing {

// The program's process, or -1 when it could not be started. The copy and the folders go into
// `scratch`.
inline pid_t StartSdlDemo(const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(RUVO_BINARY_DIR) / "demo", scratch / "demo", fs::copy_options::recursive);
  for (const char* folder : {"home", "runtime"}) fs::create_directories(scratch / folder);
  const ScopedEnv platform("RUVO_PLATFORM", nullptr);
  const ScopedEnv home("HOME", (scratch / "home").string());
  const ScopedEnv runtime("XDG_RUNTIME_DIR", (scratch / "runtime").string());
  const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  const std::string binary = std::string(RUVO_BINARY_DIR) + "/ruvo";
  const std::string game = (scratch / "demo").string();
  char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>(game.c_str()), nullptr};
  pid_t program = -1;
  if (posix_spawn(&program, binary.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return program;
}

}  // namespace ruvo::testing
