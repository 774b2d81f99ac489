/*
 * Works out the save folder by resolving names one below the other and creates it. A name that
 * does not resolve leaves the path at the folder reached so far, so saving still has a folder.
 */
#include "shell/save_folder.h"

#include "platform/folders.h"

namespace ruvo {
namespace {

platform::Path Below(const platform::Path& base, std::string_view gameName) {
  return platform::ResolveGamePath(base, gameName).value_or(base);
}

}  // namespace

platform::Path SaveFolderPath(const platform::Path& gameFolder, std::string_view saveFolderName,
                              std::string_view gameTitle, bool inDocuments,
                              const platform::Path& documentsFolder) {
  // With documents folder D, title T and save folder name S this leads to D/T/S, or to D/S when T
  // does not resolve.
  const platform::Path base = inDocuments ? Below(documentsFolder, gameTitle) : gameFolder;
  return Below(base, saveFolderName);
}

platform::Path PrepareSaveFolder(const platform::Path& gameFolder, std::string_view saveFolderName,
                                 std::string_view gameTitle) {
  const platform::Path folder =
      SaveFolderPath(gameFolder, saveFolderName, gameTitle,
                     platform::IsInProgramFilesFolder(gameFolder), platform::DocumentsFolder());
  platform::CreateFolder(folder);  // a folder that cannot be made shows up as failing saves
  return folder;
}

}  // namespace ruvo
