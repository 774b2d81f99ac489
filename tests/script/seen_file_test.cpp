/*
 * Checks how scenario files are found, validated and turned into Seens, and how labels are looked
 * up in them. Each test writes loose files or archives into a temporary game folder, runs
 * LoadScenarioFiles and compares the Seen numbers, the codes and the message boxes it collected.
 * The scenario's bytecode is mostly a readable marker, which shows which of several files won.
 * Files must be built with the key code and game id length of the configuration, or the loader
 * refuses them.
 */
#include "script/seen_file.h"

#include <gtest/gtest.h>

#include "common/archive_writer.h"
#include "common/scenario_file_writer.h"
#include "common/script_assembler.h"
#include "platform/codepage.h"
#include "support/game_files.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using namespace ruvo::tools;

using testing::FileBytes;
using testing::PatchU32;
using testing::TempFolder;
using testing::WriteBytes;
using tools::EncodeArchive;

constexpr const char* kKeyCode = "KEY";
constexpr const char* kGameId = "GAME";

// The file carries only the length of the game id. Together with the key code it must agree with
// what SeenFileTest configures; tests of a refusal change one of the two.
ScenarioParts PartsWithCode(std::string_view code) {
  ScenarioParts parts;
  parts.keyCode = kKeyCode;
  parts.gameIdLength = std::string_view(kGameId).size();
  parts.code.assign(code.begin(), code.end());
  return parts;
}

// A scenario whose bytecode is `marker`, to tell the files apart once loaded.
FileBytes ScenarioMarked(std::string_view marker) {
  return BuildScenarioFile(PartsWithCode(marker));
}

// The code runs from the header's offset to the end of the file. A Seen without data is caught
// first, since its offset would point into nothing.
std::string CodeOf(const SeenFile& seen) {
  if (!seen.HasData()) return "<no data>";
  return std::string(seen.data.begin() + seen.header.codeOffset, seen.data.end());
}

// Written in UTF-8, as are the collected boxes, which Load converts from the script's code page.
std::string RejectedBox(std::string_view name) {
  return "[" + std::string(name) + "] キーコード不一致のため読み込みに失敗しました";
}

std::string DamagedBox(std::string_view name) {
  return "[" + std::string(name) + "] シナリオファイルが壊れているため読み込みに失敗しました";
}

// A game configured with the scenario folder "seen", the key code and the game id above.
class SeenFileTest : public ::testing::Test {
 protected:
  // The game id has to be in place before the key code is adjusted, because the adjustment depends
  // on it.
  SeenFileTest() {
    platform::CopyToField(config.seenFolder, sizeof config.seenFolder, "seen");
    platform::CopyToField(config.seenKeyCode, sizeof config.seenKeyCode, kKeyCode);
    platform::CopyToField(config.gameId, sizeof config.gameId, kGameId);
    AdjustSeenKeyCode(config);
  }
  // Collects the boxes instead of showing them. They add up over several calls within a test.
  LoadedScenarios Load(bool useArchives = true) {
    return LoadScenarioFiles(archives, config, useArchives, [&](const std::string& text) {
      boxes.push_back(platform::ToUtf8(text));
    });
  }
  // Seen numbers and codes in load order.
  static std::vector<std::pair<int, std::string>> SummaryOf(const LoadedScenarios& loaded) {
    std::vector<std::pair<int, std::string>> summary;
    for (const SeenFile& seen : loaded.seenFiles) summary.emplace_back(seen.seenNo, CodeOf(seen));
    return summary;
  }

  TempFolder game;
  // Opened on the folder of `game`, so it has to stay declared after it.
  ResourceArchives archives{game.path(), 0};
  SystemConfig config{};
  std::vector<std::string> boxes;
};

using Seens = std::vector<std::pair<int, std::string>>;

// The files are written as 2, then 1, and come back sorted. The folder and file names differ in
// case from the configured ones and still match, while "seen01.sdt" lacks the four characters for
// the number and is passed over.
TEST_F(SeenFileTest, LoadsLooseFilesInListingOrder) {
  ScenarioParts two = PartsWithCode("two");
  two.pageCount = 3;
  two.choiceCount = 2;
  WriteBytes(game / "Seen/SEEN0002.SDT", BuildScenarioFile(two));
  WriteBytes(game / "Seen/seen0001.sdt", ScenarioMarked("one"));
  WriteBytes(game / "Seen/seen01.sdt", ScenarioMarked("not a Seen name"));
  const LoadedScenarios loaded = Load(false);
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "one"}, {2, "two"}}));
  const SeenFile& second = loaded.seenFiles[1];
  EXPECT_EQ(second.size, second.data.size());
  // One flag for each of the three pages and one mask for each of the two choices, all unread at
  // first.
  EXPECT_EQ(second.kidokuFlags, std::vector<std::uint8_t>(3, 0));
  EXPECT_EQ(second.selKidokuMasks, std::vector<std::uint32_t>(2, 0));
}

TEST_F(SeenFileTest, LoadsFromTheGameFolderWhenTheSeenFolderIsEmpty) {
  config.seenFolder[0] = '\0';
  WriteBytes(game / "seen0007.sdt", ScenarioMarked("seven"));
  EXPECT_EQ(SummaryOf(Load(false)), (Seens{{7, "seven"}}));
}

// Scenario entries in an archive switch the loose files off altogether: number 9 exists only as a
// loose file and is missing from the result. The patch replaces number 5 where it stands, so 5
// still comes before 3.
TEST_F(SeenFileTest, ArchiveEntriesReplaceLooseFilesAndLaterArchivesEarlierOnes) {
  WriteBytes(game / "seen/seen0005.sdt", ScenarioMarked("loose five"));
  WriteBytes(game / "seen/seen0009.sdt", ScenarioMarked("loose nine"));
  WriteBytes(game / "seen.dat", EncodeArchive({{"seen0005.sdt", ScenarioMarked("first five")},
                                               {"seen0003.sdt", ScenarioMarked("three")},
                                               {"readme.txt", {}}}));
  WriteBytes(game / "seen_patch.dat",
             EncodeArchive({{"seen0005.sdt", ScenarioMarked("patched five")}}));
  const LoadedScenarios loaded = Load();
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(SummaryOf(loaded), (Seens{{5, "patched five"}, {3, "three"}}));
}

TEST_F(SeenFileTest, FallsBackToLooseFilesWithoutScenarioEntries) {
  WriteBytes(game / "seen/seen0001.sdt", ScenarioMarked("loose"));
  // An archive that holds no scenario entry does not count as a source of Seens, so the loose file
  // is used.
  WriteBytes(game / "seen.dat", EncodeArchive({{"title.cg", {}}}));
  EXPECT_EQ(SummaryOf(Load()), (Seens{{1, "loose"}}));
}

TEST_F(SeenFileTest, ReadsTheSeenNumberFromTheFourCharactersAfterTheFourth) {
  std::vector<tools::ArchiveMember> files;
  // The number is read like atoi does: blanks and a sign may lead, and reading stops at the first
  // other character, so "+7ab" gives 7 and "abcd" gives 0. It is kept in 16 bits, which turns -1
  // into 65535. "s.sdt" has only "t" after its fourth character and gives 0, and "seen12345" uses
  // "1234" alone.
  for (const char* name : {"seen0123.sdt", "xxxx  42.sdt", "seen+7ab.sdt", "seenabcd.sdt",
                           "seen-001.sdt", "s.sdt", "seen12345.sdt"}) {
    files.push_back({name, ScenarioMarked(name)});
  }
  WriteBytes(game / "seen.dat", EncodeArchive(files));
  std::vector<int> numbers;
  for (const SeenFile& seen : Load().seenFiles) numbers.push_back(seen.seenNo);
  EXPECT_EQ(numbers, (std::vector<int>{123, 42, 7, 0, 65535, 0, 1234}));
}

TEST_F(SeenFileTest, NoScenarioFileAtAll) {
  WriteBytes(game / "seen/other.sdt", ScenarioMarked("x"));
  const LoadedScenarios loaded = Load();
  EXPECT_FALSE(loaded.ok);
  EXPECT_TRUE(loaded.seenFiles.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"テキストデータの読み込みに失敗しました"});
}

// Loading ends at the first loose file that is refused. Seen 2 stays in the list without data, and
// Seen 3 is never reached.
TEST_F(SeenFileTest, ALooseFileWithAnotherKeyStopsLoading) {
  WriteBytes(game / "seen/seen0001.sdt", ScenarioMarked("one"));
  ScenarioParts otherGame = PartsWithCode("two");
  otherGame.gameIdLength = 5;  // the same key code adjusted for another game id
  WriteBytes(game / "seen/seen0002.sdt", BuildScenarioFile(otherGame));
  WriteBytes(game / "seen/seen0003.sdt", ScenarioMarked("three"));
  const LoadedScenarios loaded = Load();
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(boxes, std::vector<std::string>{RejectedBox("seen0002.sdt")});
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "one"}, {2, "<no data>"}}));
  EXPECT_EQ(loaded.seenFiles[1].size, 0u);
  EXPECT_TRUE(loaded.seenFiles[1].kidokuFlags.empty());
}

// Unlike loose files, archive entries are all tried: the second loads between two refused ones,
// yet the result as a whole is a failure. The keys are one character longer and one shorter than
// the configured one.
TEST_F(SeenFileTest, EveryRejectedArchiveEntryShowsItsOwnBox) {
  ScenarioParts longerKey = PartsWithCode("");
  longerKey.keyCode = "KEYS";
  ScenarioParts shorterKey = PartsWithCode("");
  shorterKey.keyCode = "KE";
  WriteBytes(game / "seen.dat", EncodeArchive({{"seen0001.sdt", BuildScenarioFile(longerKey)},
                                               {"seen0002.sdt", ScenarioMarked("two")},
                                               {"seen0003.sdt", BuildScenarioFile(shorterKey)}}));
  const LoadedScenarios loaded = Load();
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(boxes,
            (std::vector<std::string>{RejectedBox("seen0001.sdt"), RejectedBox("seen0003.sdt")}));
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "<no data>"}, {2, "two"}, {3, "<no data>"}}));
}

// A file whose layout does not fit its size is refused as a mismatching one is, but its box says
// that it is damaged.
TEST_F(SeenFileTest, AMalformedFileIsRejectedAsDamaged) {
  ScenarioParts parts = PartsWithCode("code");
  parts.labels = {{"start", 0}};
  const FileBytes good = BuildScenarioFile(parts);
  // Label offsets count from the end of the header, so its size is added to get the position of
  // the first label's target in the file.
  const std::size_t targetField = kScenarioHeaderSize + LabelTargetFieldOffsets(parts.labels)[0];
  // No field can lie at this offset, so it is free to mark the cases that cut the file.
  constexpr std::size_t kCut = SIZE_MAX;
  struct Case {
    const char* what;
    std::size_t field;  // header or table offset to overwrite, or kCut to cut the file
    std::uint32_t value;
  };
  // A cut at 19 bytes ends inside the header field at offset 16, and one at `targetField + 3`
  // leaves the label target a byte short. The large values also catch 32-bit sums that wrap:
  // 0xFFFFFFF0 plus 16 would be 0 and look as if it fitted.
  for (const Case& c : {
           Case{"truncated header", kCut, 19},
           Case{"truncated label table", kCut, static_cast<std::uint32_t>(targetField + 3)},
           Case{"code offset past the end", 0, 0x7FFFFFFF},
           Case{"page count larger than the file", 4, 0x40000000},
           Case{"choice count larger than the file", 8, 0xFFFFFFFF},
           Case{"label count too large", 12, 0xFFFFFFFF},
           Case{"key field past the end", 16, 0xFFFFFFF0},
           Case{"label target past the end", targetField, 0xFFFFFFFF},
       }) {
    FileBytes file = good;
    if (c.field == kCut) {
      file.resize(c.value);
    } else {
      PatchU32(file, c.field, c.value);
    }
    // Each case gets a folder and an archive object of its own, so nothing carries over from the
    // case before.
    TempFolder folder;
    WriteBytes(folder / "seen/seen0001.sdt", file);
    ResourceArchives own(folder.path(), 0);
    std::vector<std::string> shown;
    const LoadedScenarios loaded = LoadScenarioFiles(
        own, config, false,
        [&](const std::string& text) { shown.push_back(platform::ToUtf8(text)); });
    EXPECT_FALSE(loaded.ok) << c.what;
    EXPECT_EQ(shown, std::vector<std::string>{DamagedBox("seen0001.sdt")}) << c.what;
    ASSERT_EQ(loaded.seenFiles.size(), 1u) << c.what;
    EXPECT_FALSE(loaded.seenFiles[0].HasData()) << c.what;
  }
}

// A folder with the name of a scenario file is listed but cannot be read as one. That is not a
// refusal: there is no box, the load still succeeds and the later file is read.
TEST_F(SeenFileTest, AnUnreadableFileStaysASeenWithoutData) {
  std::filesystem::create_directories(game / "seen/seen0001.sdt");
  WriteBytes(game / "seen/seen0002.sdt", ScenarioMarked("two"));
  const LoadedScenarios loaded = Load();
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SummaryOf(loaded), (Seens{{1, "<no data>"}, {2, "two"}}));
}

// The first four characters of a name do not matter, so both entries are number 4 and the earlier
// one is found.
TEST_F(SeenFileTest, FindSeenFileTakesTheFirstOfANumber) {
  WriteBytes(game / "seen.dat", EncodeArchive({{"seen0004.sdt", ScenarioMarked("a")},
                                               {"xxxx0004.sdt", ScenarioMarked("b")}}));
  LoadedScenarios loaded = Load();
  ASSERT_NE(FindSeenFile(loaded.seenFiles, 4), nullptr);
  EXPECT_EQ(CodeOf(*FindSeenFile(loaded.seenFiles, 4)), "a");
  EXPECT_EQ(FindSeenFile(loaded.seenFiles, 5), nullptr);
  // Cut to 16 bits this number would be 4; the lookup has to compare it in full.
  EXPECT_EQ(FindSeenFile(loaded.seenFiles, 4 + 65536), nullptr);
}

TEST_F(SeenFileTest, FindsTheLabelsOfAnAssembledScenario) {
  AssemblerOptions options;
  options.sourceName = "seen0001.txt";
  options.keyCode = kKeyCode;
  options.gameId = kGameId;
  const AssemblyResult assembled = AssembleScenario(
      "raw 1 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14\n"
      "Target:\n"
      "raw 2 &Target\n",
      options);
  ASSERT_TRUE(assembled.Ok()) << assembled.errors.front();
  WriteBytes(game / "seen/seen0001.sdt", assembled.file);
  LoadedScenarios loaded = Load();
  ASSERT_TRUE(loaded.ok);
  const SeenFile& seen = *FindSeenFile(loaded.seenFiles, 1);
  // The first instruction takes 16 bytes, two for its opcode and 14 for its operands, so the label
  // stands at code offset 16. FindLabel returns a position in the file, hence the added
  // `codeOffset`.
  EXPECT_EQ(FindLabel(seen, "Target"), seen.header.codeOffset + 16);
  EXPECT_EQ(FindLabel(seen, "target"), std::nullopt);
}

TEST_F(SeenFileTest, FindLabelGivesCodeOffsetPlusTheFirstMatchingTarget) {
  const std::string longest(259, 'L');
  // 20 bytes of code leave room for each target below, the largest being 16.
  ScenarioParts parts = PartsWithCode(std::string(20, '\0'));
  // The 260-byte name stands before its 259-byte beginning: a lookup that cut names to 259 bytes
  // would stop there and give 6 instead of 10.
  parts.labels = {{"Start", 16},      {"start", 4},  {"start", 8},    {"", 2},
                  {longest + "x", 6}, {longest, 10}, {"\x82\xa0", 12}};
  WriteBytes(game / "seen/seen0001.sdt", BuildScenarioFile(parts));
  LoadedScenarios loaded = Load();
  ASSERT_TRUE(loaded.ok);
  const SeenFile& seen = loaded.seenFiles.front();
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
           Case{longest, code + 10},           // 259 bytes still match
           Case{longest + "x", std::nullopt},  // a 260-byte name matches nothing
           Case{"\x82\xa0", code + 12},
           Case{"Star", std::nullopt},
       }) {
    // Only the length is printed, as some names are very long or not UTF-8.
    EXPECT_EQ(FindLabel(seen, c.name), c.expected) << c.name.size();
  }
  EXPECT_EQ(FindLabel(SeenFile{}, "Start"), std::nullopt);
}

}  // namespace
}  // namespace ruvo
