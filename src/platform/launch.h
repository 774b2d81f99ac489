// Opening web addresses, files and folders with the desktop's default program (xdg-open, started
// with an argument vector, never through a shell).
#pragma once

#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ruvo::platform {

// `target` is UTF-8: a URL or a path. Returns whether the opener could be started.
bool LaunchOpen(std::string_view target);

}  // namespace ruvo::platform

namespace ruvo::platform {

// The roots of the mounted removable media (the game disc may be one of them): the mount points
// below /media, /run/media and /mnt. In headless mode RUVO_HEADLESS_DISCS lists them instead,
// separated by ':'.
std::vector<Path> DiscRoots();

}  // namespace ruvo::platform
