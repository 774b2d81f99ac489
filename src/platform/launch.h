// Opening web addresses, files and folders with the desktop's default program (xdg-open, started
// with an argument vector, never through a shell).
#pragma once

#include <string_view>

namespace ruvo::platform {

// `target` is UTF-8: a URL or a path. Returns whether the opener could be started.
bool LaunchOpen(std::string_view target);

}  // namespace ruvo::platform
