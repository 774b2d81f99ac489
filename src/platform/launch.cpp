/*
 * Starts the desktop's opener for a target and lists the mount points where removable media
 * appear. In headless mode neither touches the desktop or the mount table: launches go to the log,
 * and the roots come from an environment variable.
 */
#include "platform/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/headless_log.h"

// POSIX leaves this declaration to the program; LaunchOpen passes it on so that the opener gets
// this process's environment.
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
  // posix_spawnp searches PATH and returns an error number rather than -1, so anything but 0 is a
  // failure. Success says nothing about whether the target was opened.
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener ends quickly; reap it so that it leaves no zombie.
  std::thread([child] {
    // A signal can interrupt the wait, so EINTR tries again. `child` is captured by value because
    // the detached thread outlives this call.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

namespace {

bool IsMediaMount(std::string_view point) {
  // The closing slash and the size test demand a name below the folder: "/media/disc" counts,
  // "/media" and "/mnt" themselves don't.
  for (std::string_view prefix : {"/media/", "/run/media/", "/mnt/"}) {
    if (point.starts_with(prefix) && point.size() > prefix.size()) return true;
  }
  return false;
}

// The mount table escapes blanks and tabs as octal \040 and the like.
std::string UnescapeMountPoint(std::string_view text) {
  std::string point;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto octal = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '7'; };
    // `i + 3 < text.size()` keeps the three digit reads in bounds. "\040" gives 0 * 64 + 4 * 8 + 0
    // = 32, a blank; a backslash without three octal digits is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      point += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                 (text[i + 3] - '0'));
      i += 3;
    } else {
      point += text[i];
    }
  }
  return point;
}

}  // namespace

std::vector<Path> DiscRoots() {
  std::vector<Path> roots;
  if (IsHeadless()) {
    const char* list = std::getenv("RUVO_HEADLESS_DISCS");
    if (list == nullptr) return roots;
    std::stringstream stream{std::string(list)};
    for (std::string root; std::getline(stream, root, ':');) {
      if (!root.empty()) roots.emplace_back(root);
    }
    return roots;
  }
  std::ifstream mounts("/proc/self/mounts");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string device;
    std::string point;
    if (!(fields >> device >> point)) continue;
    // Unescaping must follow the split into fields, since a restored blank would otherwise cut the
    // mount point short.
    point = UnescapeMountPoint(point);
    if (IsMediaMount(point)) roots.emplace_back(point);
  }
  return roots;
}

}  // namespace ruvo::platform
