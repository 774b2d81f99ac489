#include "platform/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/headless_log.h"

extern char** environ;

namespace ruvo::platform {

bool LaunchOpen(std::string_view target) {
  if (target.empty()) return false;
  // A target that begins with '-' would be read as an option of the opener.
  const std::string argument =
      target.front() == '-' ? "./" + std::string(target) : std::string(target);
  if (IsHeadless()) {
    WriteHeadlessLog("launch " + argument);
    return true;
  }
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener ends quickly; reap it so that it leaves no zombie.
  std::thread([child] {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace ruvo::platform
