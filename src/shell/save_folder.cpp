#include "shell/save_folder.h"

#include <system_error>

#include "platform/folders.h"

namespace ruvo {

namespace fs = std::filesystem;

bool IsSystemWideFolder(const platform::Path& folder) {
  std::error_code error;
  const fs::path full = fs::weakly_canonical(fs::absolute(folder, error), error);
  auto part = full.begin();
  if (part == full.end() || *part != "/" || ++part == full.end()) return false;
  return *part == "usr" || *part == "opt";
}

bool SavesBelongInDocuments(const platform::Path& gameFolder) {
  return IsSystemWideFolder(gameFolder) || !platform::IsFolderWritable(gameFolder);
}

namespace {

platform::Path Below(const platform::Path& base, std::string_view gameName) {
  return platform::ResolveGamePath(base, gameName).value_or(base);
}

}  // namespace

platform::Path SaveFolderPath(const platform::Path& gameFolder, std::string_view saveFolderName,
                              std::string_view gameTitle, bool inDocuments,
                              const platform::Path& documentsFolder) {
  const platform::Path base = inDocuments ? Below(documentsFolder, gameTitle) : gameFolder;
  return Below(base, saveFolderName);
}

platform::Path PrepareSaveFolder(const platform::Path& gameFolder, std::string_view saveFolderName,
                                 std::string_view gameTitle) {
  const platform::Path folder = SaveFolderPath(gameFolder, saveFolderName, gameTitle,
                                               SavesBelongInDocuments(gameFolder),
                                               platform::DocumentsFolder());
  platform::CreateFolder(folder);  // a folder that cannot be made shows up as failing saves
  return folder;
}

}  // namespace ruvo
