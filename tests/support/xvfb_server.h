// A virtual X display of its own for one test: Xvfb picks a free display number itself, so tests
// running in parallel never meet.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/programs.h"

namespace ruvo::testing {

class XvfbServer {
 public:
  // `screen`: width x height x depth of its one screen.
  explicit XvfbServer(const std::string& screen = "800x600x24") {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) return;
    const std::string fd = std::to_string(numberPipe[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, numberPipe[0]);
    const int spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(numberPipe[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(numberPipe[0]);
      return;
    }
    // Xvfb writes the display number once it accepts clients, and keeps the pipe open.
    std::string number;
    char c = 0;
    pollfd wait{numberPipe[0], POLLIN, 0};
    while (poll(&wait, 1, 30'000) > 0 && read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(numberPipe[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace ruvo::testing
