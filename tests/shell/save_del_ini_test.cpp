/*
 * Runs HonourSaveDelIni on real folders: a game folder with SaveDel.ini and, inside it, the save
 * folder. Each row states the ini text, the saves present and the player's answer, then the saves
 * and the ini that must remain and whether the start goes on. The question is a callback, so the
 * test also sees whether it was asked at all.
 */
#include "shell/save_del_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;

struct SaveDelCase {
  const char* name;
  std::optional<std::string> ini;  // text of SaveDel.ini; nullopt: none
  std::set<std::string> saves;     // files in the save folder before
  std::optional<bool> answer;      // the player's answer; nullopt: must not be asked
  // False only in the row answered No; with nothing to ask about, the start goes on.
  bool goesOn;
  std::set<std::string> savesAfter;
  bool iniAfter;
};

// Names and keys match without regard to case: B.SAV removes b.sav, and delfilename0007 counts as
// a key. The number in a key has four digits and must lie below DelFileCount, so with a count of 1
// only 0000 is listed. The last row's count of 2147483647 would make a loop over each possible
// number slow; its one key must still be found.
const std::vector<SaveDelCase> kSaveDelCases = {
    {"no ini", std::nullopt, {"a.sav"}, std::nullopt, true, {"a.sav"}, false},
    {"every listed file missing",
     "[SaveDel]\nDelFileCount=2\nDelFileName0000=a.sav\nDelFileName0001=b.sav\nDelFlg=1\n",
     {"c.sav"},
     std::nullopt,
     true,
     {"c.sav"},
     false},
    {"count below 1",
     "[SaveDel]\nDelFileCount=0\nDelFileName0000=a.sav\nDelFlg=1\n",
     {"a.sav"},
     std::nullopt,
     true,
     {"a.sav"},
     false},
    {"DelFlg 0 removes the list only",
     "[SaveDel]\nDelFileCount=1\nDelFileName0000=a.sav\nDelFlg=0\n",
     {"a.sav"},
     std::nullopt,
     true,
     {"a.sav"},
     false},
    {"some exist and Yes",
     "[SaveDel]\nDelFileCount=2\nDelFileName0000=a.sav\nDelFileName0001=B.SAV\nDelFlg=1\n",
     {"a.sav", "b.sav", "c.sav"},
     true,
     true,
     {"c.sav"},
     false},
    {"some exist and No",
     "[SaveDel]\nDelFileCount=2\nDelFileName0000=a.sav\nDelFileName0001=b.sav\nDelFlg=1\n",
     {"a.sav"},
     false,
     false,
     {"a.sav"},
     true},
    {"a name leaving the save folder is never touched",
     "[SaveDel]\nDelFileCount=2\nDelFileName0000=..\\keep.sav\n"
     "DelFileName0001=/etc/hostname\nDelFlg=1\n",
     {},
     std::nullopt,
     true,
     {},
     false},
    {"names beyond the count are not listed",
     "[SaveDel]\nDelFileCount=1\nDelFileName0001=a.sav\nDelFlg=1\n",
     {"a.sav"},
     std::nullopt,
     true,
     {"a.sav"},
     false},
    {"keys spelled otherwise are not listed",
     "[SaveDel]\nDelFileCount=5\nDelFileName1=a.sav\nDelFileName00002=a.sav\nDelFlg=1\n",
     {"a.sav"},
     std::nullopt,
     true,
     {"a.sav"},
     false},
    {"any count is walked quickly",
     "[SaveDel]\nDelFileCount=2147483647\ndelfilename0007=a.sav\nDelFlg=1\n",
     {"a.sav"},
     true,
     true,
     {},
     false},
};

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename());
  }
  return names;
}

TEST(SaveDelIni, FollowsTheTable) {
  for (const SaveDelCase& c : kSaveDelCases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const auto game = temp / "game";
    const auto saves = game / "save";
    std::filesystem::create_directories(saves);
    // This is what ..\keep.sav means when seen from the save folder; it has to outlast each row.
    WriteText(game / "keep.sav", "outside");
    if (c.ini) WriteText(game / "SaveDel.ini", *c.ini);
    for (const std::string& name : c.saves) WriteText(saves / name, "data");
    bool asked = false;
    const bool goesOn = HonourSaveDelIni(game, saves, [&] {
      asked = true;
      // A row that expects no question gets No here; the check of asked below then reports the
      // call.
      return c.answer.value_or(false);
    });
    EXPECT_EQ(asked, c.answer.has_value());
    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(FilesIn(saves), c.savesAfter);
    EXPECT_EQ(std::filesystem::exists(game / "SaveDel.ini"), c.iniAfter);
    EXPECT_TRUE(std::filesystem::exists(game / "keep.sav"));
  }
}

}  // namespace
}  // namespace ruvo
