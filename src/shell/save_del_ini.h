// SaveDel.ini in the game folder lists save files (relative to the save folder) that no longer fit
// the game; at start-up they are deleted after asking the player. Section "SaveDel": DelFileCount,
// DelFileName0000, DelFileName0001, ..., and DelFlg (0: delete the list without asking).
#pragma once

#include <functional>

#include "platform/files.h"

namespace ruvo {

// Handles the list, asking `confirmDeletion` when listed files exist and DelFlg is set. Returns
// false when the player declined: the game must not start, and the list stays for the next start. A
// listed name that would leave the save folder is never touched; the list is removed once every
// listed file is gone.
bool HonourSaveDelIni(const platform::Path& gameFolder, const platform::Path& saveFolder,
                      const std::function<bool()>& confirmDeletion);

}  // namespace ruvo
