// Where the save commands' files lie: names relative to the save folder.
#pragma once

#include <optional>
#include <string_view>

#include "platform/files.h"

namespace ruvo {

struct Engine;

// The file `name` (game code page) of the save folder; none for a name that leads out of it.
std::optional<platform::Path> SaveFolderFile(const Engine& engine, std::string_view name);

}  // namespace ruvo
