/*
 * Checks where the saves go: SaveFolderPath picks a path below the game folder or below documents
 * and title, and PrepareSaveFolder also creates it. A part that would leave its base folder is
 * dropped, so an escaping save folder gives the game folder itself and an escaping title gives
 * docs/save.
 */
#include "shell/save_folder.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_folder.h"

namespace ruvo {
namespace {

using ruvo::testing::TempFolder;

struct FolderCase {
  const char* name;
  const char* saveFolder;  // game code page
  const char* title;
  bool inDocuments;
  const char* expected;  // relative to the temp folder
};

// In the last row 0x5C is the second byte of a double-byte character, so the title has to be
// converted before backslashes are taken as separators, or it would split into two folders.
const std::vector<FolderCase> kFolderCases = {
    {"no save folder: the game folder", "", "Game", false, "game"},
    {"below the game folder", "save", "Game", false, "game/save"},
    {"nested below the game folder", "data\\save", "Game", false, "game/data/save"},
    {"in documents under the title", "save", "Game", true, "docs/Game/save"},
    {"in documents without a save folder", "", "Game", true, "docs/Game"},
    {"a save folder leaving the game folder", "..\\..\\elsewhere", "Game", false, "game"},
    {"an absolute save folder", "/etc", "Game", false, "game"},
    {"a title leaving the documents folder", "save", "..", true, "docs/save"},
    {"a title whose second byte is a backslash", "save", "\x83\x5C\x83\x74\x83\x67", true,
     "docs/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/save"},
};

TEST(SaveFolder, FollowsTheTable) {
  TempFolder temp;
  for (const FolderCase& c : kFolderCases) {
    SCOPED_TRACE(c.name);
    // The test creates none of these folders; only the returned path is compared.
    EXPECT_EQ(SaveFolderPath(temp / "game", c.saveFolder, c.title, c.inDocuments, temp / "docs"),
              temp / c.expected);
  }
}

TEST(SaveFolder, PrepareCreatesTheFolderBelowAWritableGameFolder) {
  TempFolder temp;
  const platform::Path folder = PrepareSaveFolder(temp.path(), "save\\slots", "Game");
  EXPECT_EQ(folder, temp / "save" / "slots");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace ruvo
