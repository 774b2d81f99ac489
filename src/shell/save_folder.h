// Where the saves are kept: the configured save folder below the game folder (the game folder
// itself when none is configured); but when the game folder stands where program files live (not
// writable by the player, or below /usr or /opt), the same folder inside a folder named after the
// game in the player's documents.
#pragma once

#include <string_view>

#include "platform/files.h"

namespace ruvo {

// `saveFolderName` and `gameTitle` are game code-page text; a name that would leave its base folder
// is taken as empty.
platform::Path SaveFolderPath(const platform::Path& gameFolder, std::string_view saveFolderName,
                              std::string_view gameTitle, bool inDocuments,
                              const platform::Path& documentsFolder);

// Chooses the save folder for this game and creates it.
platform::Path PrepareSaveFolder(const platform::Path& gameFolder, std::string_view saveFolderName,
                                 std::string_view gameTitle);

}  // namespace ruvo
