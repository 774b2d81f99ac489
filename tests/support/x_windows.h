// Looking at the windows of a virtual X display from outside, with xwininfo.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "support/programs.h"

namespace ruvo::testing {

// The id of the window titled `title` (at any depth: a window manager puts it into its frame),
// empty when none appears within `waitMs`. (Message boxes carry their title only as UTF-8, which
// xdotool's search does not read.)
inline std::string FindWindowTitled(const std::string& title, int waitMs) {
  for (int attempt = 0; attempt < waitMs / 100; ++attempt) {
    const std::string tree = RunProgram({"xwininfo", "-root", "-tree"}).output;
    const std::size_t at = tree.find(" \"" + title + "\"");
    if (at != std::string::npos) {
      const std::size_t lineStart = tree.rfind('\n', at) + 1;
      const std::size_t idStart = tree.find_first_not_of(' ', lineStart);
      return tree.substr(idStart, tree.find(' ', idStart) - idStart);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

}  // namespace ruvo::testing
