// Running outside programs from tests: whether one is installed, and its exit code and output.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace ruvo::testing {

inline bool ProgramInstalled(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = std::min(folders.find(':'), folders.size());
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    folders.remove_prefix(std::min(colon + 1, folders.size()));
  }
  return false;
}

// Reads from `fd` until end of file or until `timeoutMs` passes without data.
inline std::string ReadUntilEnd(int fd, int timeoutMs) {
  std::string text;
  char buffer[512];
  pollfd wait{fd, POLLIN, 0};
  while (poll(&wait, 1, timeoutMs) > 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

struct ProgramResult {
  int exitCode = -1;  // -1 when it could not be started or did not exit normally
  std::string output;
};

// Runs the program (searched in PATH) with its standard output captured.
inline ProgramResult RunProgram(const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ProgramResult result;
  if (spawned == 0) {
    result.output = ReadUntilEnd(out[0], 60'000);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
      result.exitCode = WEXITSTATUS(status);
  }
  close(out[0]);
  return result;
}

}  // namespace ruvo::testing
