/*
 * Resolves a save file's name against the engine's save folder, giving nothing when either is
 * empty.
 */
#include "script/save/save_files.h"

#include "script/engine.h"

namespace ruvo {

std::optional<platform::Path> SaveFolderFile(const Engine& engine, std::string_view name) {
  if (name.empty() || engine.saveFolderPath.empty()) return std::nullopt;
  return platform::ResolveGamePath(engine.saveFolderPath, name);
}

}  // namespace ruvo
