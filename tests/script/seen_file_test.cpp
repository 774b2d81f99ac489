#include "script/seen_file.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/game_file_writers.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::ArchiveFile;
using testing::FileBytes;
using testing::MakeArchive;
using testing::MakeScenario;
using testing::Scenario;
using testing::SetU32;
using testing::TempFolder;
using testing::WriteFile;

constexpr const char* kKey = "KEY";

// A scenario whose bytecode is `marker`, to tell the files apart once loaded.
FileBytes ScenarioMarked(std::string_view marker, std::uint32_t pageCount = 0,
                         std::uint32_t choiceCount = 0) {
  Scenario scenario;
  scenario.code.assign(marker.begin(), marker.end());
  scenario.pageCount = pageCount;
  scenario.choiceCount = choiceCount;
  return MakeScenario(scenario);
}

std::string CodeOf(const SeenFile& seen) {
  if (!seen.HasData()) return "<no data>";
  return std::string(seen.data.begin() + seen.header.codeOffset, seen.data.end());
}

class SeenFileTest : public ::testing::Test {
 protected:
  LoadedScenarios Load(bool useArchives = true, std::string_view seenFolder = "seen") {
    return LoadScenarioFiles(archives, seenFolder, useArchives, kKey,
                             [&](const std::string& text) { boxes.push_back(platform::ToUtf8(text)); });
  }
  // Seen numbers and codes in load order.
  static std::vector<std::pair<int, std::string>> SummaryOf(const LoadedScenarios& loaded) {
    std::vector<std::pair<int, std::string>> summary;
    for (const SeenFile& seen : loaded.seenFiles) summary.emplace_back(seen.seenNo, CodeOf(seen));
    return summary;
  }

  TempFolder game;
  ResourceArchives archives{game.path(), 0};
  std::vector<std::string> boxes;
};

using Seens = std::vector<std::pair<int, std::string>>;

TEST_F(SeenFileTest, LoadsLooseFilesInListingOrder) {
  WriteFile(game / "Seen/SEEN0002.SDT", ScenarioMarked("two", 3, 2));
  WriteFile(game / "Seen/seen0001.sdt", ScenarioMarked("one"));
  WriteFile(game / "Seen/seen01.sdt", ScenarioMarked("not a Seen name"));
  const LoadedScenarios loaded = Load(false);
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "one"}, {2, "two"}}));
  const SeenFile& two = loaded.seenFiles[1];
  EXPECT_EQ(two.size, two.data.size());
  EXPECT_EQ(two.kidokuFlags, std::vector<std::uint8_t>(3, 0));
  EXPECT_EQ(two.selKidokuMasks, std::vector<std::uint32_t>(2, 0));
}

TEST_F(SeenFileTest, LoadsFromTheGameFolderWhenTheSeenFolderIsEmpty) {
  WriteFile(game / "seen0007.sdt", ScenarioMarked("seven"));
  EXPECT_EQ(SummaryOf(Load(false, "")), (Seens{{7, "seven"}}));
}

TEST_F(SeenFileTest, ArchiveEntriesReplaceLooseFilesAndLaterArchivesEarlierOnes) {
  WriteFile(game / "seen/seen0005.sdt", ScenarioMarked("loose five"));
  WriteFile(game / "seen/seen0009.sdt", ScenarioMarked("loose nine"));
  WriteFile(game / "seen.dat", MakeArchive({{"seen0005.sdt", ScenarioMarked("first five")},
                                            {"seen0003.sdt", ScenarioMarked("three")},
                                            {"readme.txt", {}}}));
  WriteFile(game / "seen_patch.dat", MakeArchive({{"seen0005.sdt", ScenarioMarked("patched five")}}));
  const LoadedScenarios loaded = Load();
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(SummaryOf(loaded), (Seens{{5, "patched five"}, {3, "three"}}));
}

TEST_F(SeenFileTest, FallsBackToLooseFilesWithoutScenarioEntries) {
  WriteFile(game / "seen/seen0001.sdt", ScenarioMarked("loose"));
  WriteFile(game / "seen.dat", MakeArchive({{"title.cg", {}}}));
  EXPECT_EQ(SummaryOf(Load()), (Seens{{1, "loose"}}));
}

TEST_F(SeenFileTest, ReadsTheSeenNumberFromTheFourCharactersAfterTheFourth) {
  std::vector<ArchiveFile> files;
  for (const char* name : {"seen0123.sdt", "xxxx  42.sdt", "seen+7ab.sdt", "seenabcd.sdt",
                           "seen-001.sdt", "s.sdt", "seen12345.sdt"}) {
    files.push_back({name, ScenarioMarked(name)});
  }
  WriteFile(game / "seen.dat", MakeArchive(files));
  std::vector<int> numbers;
  for (const SeenFile& seen : Load().seenFiles) numbers.push_back(seen.seenNo);
  EXPECT_EQ(numbers, (std::vector<int>{123, 42, 7, 0, 65535, 0, 1234}));
}

TEST_F(SeenFileTest, NoScenarioFileAtAll) {
  WriteFile(game / "seen/other.sdt", ScenarioMarked("x"));
  const LoadedScenarios loaded = Load();
  EXPECT_FALSE(loaded.ok);
  EXPECT_TRUE(loaded.seenFiles.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"テキストデータの読み込みに失敗しました"});
}

TEST_F(SeenFileTest, ALooseFileWithAnotherKeyStopsLoading) {
  WriteFile(game / "seen/seen0001.sdt", ScenarioMarked("one"));
  Scenario otherKey;
  otherKey.keyCode = "KEX";
  WriteFile(game / "seen/seen0002.sdt", MakeScenario(otherKey));
  WriteFile(game / "seen/seen0003.sdt", ScenarioMarked("three"));
  const LoadedScenarios loaded = Load();
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(boxes, std::vector<std::string>{"[seen0002.sdt] キーコード不一致のため読み込みに失敗しました"});
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "one"}, {2, "<no data>"}}));
  EXPECT_EQ(loaded.seenFiles[1].size, 0u);
  EXPECT_TRUE(loaded.seenFiles[1].kidokuFlags.empty());
}

TEST_F(SeenFileTest, EveryRejectedArchiveEntryShowsItsOwnBox) {
  Scenario longerKey;
  longerKey.keyCode = "KEYS";
  Scenario shorterKey;
  shorterKey.keyCode = "KE";
  WriteFile(game / "seen.dat", MakeArchive({{"seen0001.sdt", MakeScenario(longerKey)},
                                            {"seen0002.sdt", ScenarioMarked("two")},
                                            {"seen0003.sdt", MakeScenario(shorterKey)}}));
  const LoadedScenarios loaded = Load();
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "[seen0001.sdt] キーコード不一致のため読み込みに失敗しました",
                       "[seen0003.sdt] キーコード不一致のため読み込みに失敗しました"}));
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "<no data>"}, {2, "two"}, {3, "<no data>"}}));
}

TEST_F(SeenFileTest, AMalformedFileIsRejectedLikeAKeyMismatch) {
  const FileBytes good = [] {
    Scenario scenario;
    scenario.labels = {{"start", 0}};
    return MakeScenario(scenario);
  }();
  const std::size_t labelEnd = 20 + 6 + 4;
  struct Case {
    const char* what;
    std::size_t field;  // header offset to overwrite, or SIZE_MAX to cut the file
    std::uint32_t value;
  };
  for (const Case& c : {
           Case{"truncated header", SIZE_MAX, 19},
           Case{"truncated label table", SIZE_MAX, labelEnd - 1},
           Case{"code offset past the end", 0, 0x7FFFFFFF},
           Case{"page count larger than the file", 4, 0x40000000},
           Case{"choice count larger than the file", 8, 0xFFFFFFFF},
           Case{"label count too large", 12, 0xFFFFFFFF},
           Case{"key field past the end", 16, 0xFFFFFFF0},
           Case{"label target past the end", labelEnd - 4, 0xFFFFFFFF},
       }) {
    FileBytes file = good;
    if (c.field == SIZE_MAX) {
      file.resize(c.value);
    } else {
      SetU32(file, c.field, c.value);
    }
    TempFolder folder;
    WriteFile(folder / "seen0001.sdt", file);
    ResourceArchives own(folder.path(), 0);
    std::vector<std::string> shown;
    const LoadedScenarios loaded = LoadScenarioFiles(
        own, "", false, kKey, [&](const std::string& text) { shown.push_back(platform::ToUtf8(text)); });
    EXPECT_FALSE(loaded.ok) << c.what;
    EXPECT_EQ(shown, std::vector<std::string>{"[seen0001.sdt] キーコード不一致のため読み込みに失敗しました"})
        << c.what;
    ASSERT_EQ(loaded.seenFiles.size(), 1u) << c.what;
    EXPECT_FALSE(loaded.seenFiles[0].HasData()) << c.what;
  }
}

TEST_F(SeenFileTest, AnUnreadableFileStaysASeenWithoutData) {
  std::filesystem::create_directories(game / "seen/seen0001.sdt");
  WriteFile(game / "seen/seen0002.sdt", ScenarioMarked("two"));
  const LoadedScenarios loaded = Load();
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "<no data>"}, {2, "two"}}));
}

TEST_F(SeenFileTest, FindSeenFileTakesTheFirstOfANumber) {
  WriteFile(game / "seen.dat", MakeArchive({{"seen0004.sdt", ScenarioMarked("a")},
                                            {"xxxx0004.sdt", ScenarioMarked("b")}}));
  LoadedScenarios loaded = Load();
  ASSERT_NE(FindSeenFile(loaded.seenFiles, 4), nullptr);
  EXPECT_EQ(CodeOf(*FindSeenFile(loaded.seenFiles, 4)), "a");
  EXPECT_EQ(FindSeenFile(loaded.seenFiles, 5), nullptr);
  EXPECT_EQ(FindSeenFile(loaded.seenFiles, 4 + 65536), nullptr);
}

TEST(FindLabel, GivesCodeOffsetPlusTarget) {
  const std::string longest(259, 'L');
  Scenario scenario;
  scenario.labels = {{"Start", 16}, {"start", 4}, {"start", 8}, {"", 2},
                     {longest + "x", 6}, {longest, 10}, {"\x82\xa0", 12}};
  scenario.code = FileBytes(20, 0);
  const FileBytes bytes = MakeScenario(scenario);
  SeenFile seen;
  seen.header = *CheckScenarioFile(bytes, kKey);
  seen.data = bytes;
  seen.size = static_cast<std::uint32_t>(bytes.size());
  const std::uint32_t code = seen.header.codeOffset;
  struct Case {
    std::string name;
    std::optional<std::uint32_t> expected;
  };
  for (const Case& c : {
           Case{"Start", code + 16},
           Case{"start", code + 4},  // case-sensitive, and the first of equal names
           Case{"START", std::nullopt},
           Case{"", code + 2},
           Case{longest, code + 10},              // 259 bytes still match
           Case{longest + "x", std::nullopt},     // a 260-byte name matches nothing
           Case{"\x82\xa0", code + 12},
           Case{"Star", std::nullopt},
       }) {
    EXPECT_EQ(FindLabel(seen, c.name), c.expected) << c.name.size();
  }
  EXPECT_EQ(FindLabel(SeenFile{}, "Start"), std::nullopt);
}

}  // namespace
}  // namespace ruvo
