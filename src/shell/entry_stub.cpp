// Stands in for the entry function until the start-up code replaces this file.
#include "shell/entry.h"

namespace ruvo {

int RunEntryFunction(platform::WindowSystem&, const std::filesystem::path&,
                     const std::vector<std::string>&) {
  return 0;
}

}  // namespace ruvo
