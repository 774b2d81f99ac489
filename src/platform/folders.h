// The user's folders and facts about the system that the shell asks Windows for.
#pragma once

#include "platform/files.h"

namespace ruvo::platform {

Path DocumentsFolder();  // XDG documents folder, else $HOME
Path DataHomeFolder();   // $XDG_DATA_HOME, else ~/.local/share
Path TempFolder();       // $TMPDIR, else /tmp
Path RuntimeFolder();    // $XDG_RUNTIME_DIR, else the temp folder
bool IsFolderWritable(const Path& folder);
// Where Windows would put a game folder under the program-files folder (whose saves move to the
// documents folder): a folder below /usr or /opt, or one the user cannot write into.
bool IsInProgramFilesFolder(const Path& gameFolder);
// The system reports itself as a current Windows.
constexpr int kOsMajorVersion = 10;

}  // namespace ruvo::platform
