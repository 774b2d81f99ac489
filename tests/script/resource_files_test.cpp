/*
 * Checks how a folder and a name lead to a loose file or to an entry of a .dat archive, using
 * archives and files written into a temporary game folder. Resolve sends a name through
 * ResolveResourceFile and reads back the bytes it points at, so most tests compare contents
 * instead of offsets. Other tests ask ResourceArchives directly for entries, lists and the
 * presence of archives. The fixture's archives notice changes on disk at once, while the last test
 * builds one that answers from memory.
 */
#include "script/resource_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "common/archive_writer.h"
#include "platform/codepage.h"
#include "support/game_files.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::BytesOf;
using testing::FileBytes;
using testing::PatchU32;
using testing::TempFolder;
using testing::WriteBytes;
using tools::ArchiveMember;
using tools::EncodeArchive;

// Gives entry `index` of an encoded archive the name `name` (the archive tool refuses repeats).
void RenameEntry(FileBytes& archive, std::size_t index, std::string_view name) {
  // The index starts after a 4-byte count and has 268 bytes per entry, with the name first: entry
  // 2 begins at 4 + 2 * 268 = 540. Only the bytes of the new name are written, so it must be as
  // long as the old one or the old tail would remain.
  std::copy(name.begin(), name.end(), archive.begin() + 4 + index * 268);
}

class ResourceFilesTest : public ::testing::Test {
 protected:
  void Archive(const std::string& fileName, const std::vector<ArchiveMember>& files) {
    WriteBytes(game / fileName, EncodeArchive(files));
  }
  void Loose(const std::string& relative, std::string_view text) {
    testing::WriteText(game / relative, text);
  }
  // The bytes the resolved resource names, read the way the loaders read them.
  std::string ContentOf(const ResolvedResource& resolved) {
    // Offset and size both 0 stand for a loose file, which is read whole. An archive's entries lie
    // behind its index, so their offset is not 0.
    const auto bytes = resolved.offset == 0 && resolved.size == 0
                           ? platform::ReadWholeFile(resolved.path)
                           : platform::ReadFileRange(resolved.path, resolved.offset, resolved.size);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }
  std::string Resolve(std::string_view name, bool useArchives = true) {
    return ContentOf(ResolveResourceFile(archives, table, useArchives, "cg", name));
  }

  // Must be declared before archives, whose initializer takes the path from it.
  TempFolder game;
  ResourceArchives archives{game.path(), 0};
  ChangeSelectTable table{};
};

TEST_F(ResourceFilesTest, FindsLooseFilesAndArchiveEntries) {
  Loose("CG/Loose.CG", "loose file");
  Loose("CG/both.cg", "loose copy");
  Loose("CG/BG_change_1_4.cg", "loose variant");
  Archive("cg.dat", {{"only.cg", BytesOf("archived")},
                     {"both.cg", BytesOf("archived copy")},
                     {"ev_change_2_4.cg", BytesOf("archived variant")}});
  // The table adds the selected variant to a name ending in _change_N: with 4 at index 2,
  // "ev_change_2.cg" is looked up as "ev_change_2_4.cg". This applies to archive entries and loose
  // files alike.
  table[1] = 4;
  table[2] = 4;
  struct Case {
    const char* name;
    bool useArchives;
    const char* expected;
  };
  // The last case leaves the folder with ".." but comes back into the game folder, so it is still
  // found.
  for (const Case& c : {
           Case{"loose.cg", true, "loose file"},  // loose files are found without regard to case
           Case{"only.cg", true, "archived"},
           Case{"ONLY.cg", true, "<none>"},         // entry names are byte-exact
           Case{"both.cg", true, "archived copy"},  // the archive beats the loose file
           Case{"both.cg", false, "loose copy"},
           Case{"only.cg", false, "<none>"},
           Case{"ev_change_2.cg", true, "archived variant"},
           Case{"bg_change_1.cg", true, "loose variant"},
           Case{"..\\cg\\loose.cg", true, "loose file"},
       }) {
    EXPECT_EQ(Resolve(c.name, c.useArchives), c.expected) << c.name << " " << c.useArchives;
  }
}

TEST_F(ResourceFilesTest, GivesTheLoosePathOfAMissingFileAndNoneOutsideTheGameFolder) {
  // A missing file gives the loose path where it would have been, so callers have a path to name;
  // offset and size stay 0.
  const ResolvedResource missing = ResolveResourceFile(archives, table, true, "cg", "gone.cg");
  EXPECT_FALSE(missing.inArchive);
  EXPECT_EQ(missing.path, game / "cg" / "gone.cg");
  EXPECT_EQ(missing.offset, 0u);
  EXPECT_EQ(missing.size, 0u);

  EXPECT_EQ(ResolveResourceFile(archives, table, false, "", "top.cg").path, game / "top.cg");
  // Here the two steps up lead out of the game folder, and the empty path marks the refusal.
  EXPECT_TRUE(ResolveResourceFile(archives, table, true, "cg", "..\\..\\etc\\passwd").path.empty());
}

TEST_F(ResourceFilesTest, TheLastListedArchiveWins) {
  // The third entry gets a placeholder name of equal length and is then renamed to repeat "a.cg".
  FileBytes first = EncodeArchive({{"a.cg", BytesOf("first a")},
                                   {"b.cg", BytesOf("first b")},
                                   {"a.cX", BytesOf("second a in the same archive")}});
  RenameEntry(first, 2, "a.cg");
  WriteBytes(game / "cg.dat", first);
  Archive("CGpatch.dat", {{"b.cg", BytesOf("patched b")}});
  Archive("cgz.dat", {{"c.cg", BytesOf("last c")}});
  // Inside one archive the first of two equal names is found, but between archives the later one
  // wins: "b.cg" comes from CGpatch.dat. The prefix "cg" matches archive names without regard to
  // case.
  EXPECT_EQ(Resolve("a.cg"), "first a");
  EXPECT_EQ(Resolve("b.cg"), "patched b");
  EXPECT_EQ(Resolve("c.cg"), "last c");
}

TEST_F(ResourceFilesTest, ListsEachNameOnceInTheFirstArchivesPlace) {
  // Only names with exactly one dot and the extension in the same case are listed; "seen0003.SDT",
  // "seen0004.tar.sdt" and the bare "sdt" have to drop out.
  FileBytes first = EncodeArchive({{"seen0001.sdt", BytesOf("1 old")},
                                   {"seen0002.sdt", BytesOf("2")},
                                   {"readme.txt", BytesOf("-")},
                                   {"seen0003.SDT", BytesOf("-")},
                                   {"seen0004.tar.sdt", BytesOf("-")},
                                   {"sdt", BytesOf("-")},
                                   {"seen0002.sdX", BytesOf("2 again")}});
  RenameEntry(first, 6, "seen0002.sdt");
  WriteBytes(game / "seen.dat", first);
  Archive("seen2.dat", {{"seen0003.sdt", BytesOf("3")}, {"seen0001.sdt", BytesOf("1 new")}});
  // Only the part before the backslash chooses the archives.
  const auto list = archives.ListArchiveEntries("seen\\ignored", "sdt");
  std::vector<std::pair<std::string, std::string>> got;
  for (const ArchiveListEntry& entry : list) {
    const auto bytes = platform::ReadFileRange(entry.archivePath, entry.offset, entry.size);
    got.emplace_back(entry.name, bytes ? std::string(bytes->begin(), bytes->end()) : "<none>");
  }
  // A repeated name keeps the place where it first appeared but takes the data that came last.
  // "seen0001.sdt" stays in front with the content from seen2.dat, and within seen.dat the second
  // "seen0002.sdt" replaces the first, unlike in a lookup by name, where the first one is found.
  EXPECT_EQ(got,
            (std::vector<std::pair<std::string, std::string>>{
                {"seen0001.sdt", "1 new"}, {"seen0002.sdt", "2 again"}, {"seen0003.sdt", "3"}}));
  EXPECT_EQ(list[0].archiveName, "seen2.dat");
  EXPECT_EQ(list[1].archiveName, "seen.dat");
}

TEST_F(ResourceFilesTest, AFolderNameMatchesTheArchivesOfLongerNames) {
  // A folder name is compared as a prefix of the archive's file name, so "se" also reaches the
  // entries of seen.dat.
  Archive("seen.dat", {{"hit.wav", BytesOf("from seen.dat")}});
  EXPECT_TRUE(archives.HasArchives("se"));
  const auto entry = archives.FindArchiveEntry("se\\hit.wav");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->archiveName, "seen.dat");
}

TEST_F(ResourceFilesTest, HasArchivesCountsArchiveFilesOnly) {
  Archive("cg.dat", {});
  // A directory whose name looks like an archive must not make "msk" count as having one.
  std::filesystem::create_directories(game / "mskfolder.dat");
  WriteBytes(game / "bgm.dat", {1, 2});  // too short to be read, still an archive
  struct Case {
    const char* folder;
    bool expected;
  };
  // The empty name is a prefix of every archive name and therefore needs its own refusal.
  for (const Case& c : {Case{"cg", true}, Case{"CG", true}, Case{"bgm", true}, Case{"msk", false},
                        Case{"koe", false}, Case{"", false}}) {
    EXPECT_EQ(archives.HasArchives(c.folder), c.expected) << c.folder;
  }
}

TEST_F(ResourceFilesTest, RecordsWhichConfiguredFoldersHaveArchives) {
  Archive("seen.dat", {});
  Archive("Grp.dat", {});
  SystemConfig config{};
  platform::CopyToField(config.seenFolder, sizeof config.seenFolder, "seen");
  platform::CopyToField(config.cgFolder, sizeof config.cgFolder, "grp");
  platform::CopyToField(config.bgmFolder, sizeof config.bgmFolder, "bgm");
  platform::CopyToField(config.seFolder, sizeof config.seFolder, "se");
  // Reading this name must stop at the end of the field.
  std::fill(std::begin(config.aniFolder), std::end(config.aniFolder), 'G');  // no terminator
  FolderHasArchive flags{};
  RecordFolderArchives(archives, config, flags);
  std::vector<int> got;
  for (const auto& flag : flags) got.push_back(flag.load());
  // The three ones belong to "seen", to "grp", which matches Grp.dat despite the capital, and to
  // "se", which matches seen.dat as a prefix. Folders without a configured name stay 0.
  EXPECT_EQ(got, (std::vector<int>{1, 1, 0, 0, 0, 1, 0}));
}

TEST_F(ResourceFilesTest, SkipsMalformedArchivesAndEntries) {
  FileBytes broken = EncodeArchive({{"a.cg", BytesOf("broken a")}});
  // The first four bytes are the entry count. If this archive were accepted, its "broken a" could
  // hide the good entry checked below.
  PatchU32(broken, 0, 100000);  // the index runs past the end
  WriteBytes(game / "cg_broken.dat", broken);
  FileBytes partly = EncodeArchive({{"a.cg", BytesOf("good a")}, {"b.cg", BytesOf("bad b")}});
  // Entry 1 starts at 4 + 268 = 272, and its last four bytes, at 536, are overwritten. Only "b.cg"
  // becomes unusable; "a.cg" in the same archive is still found.
  PatchU32(partly, 4 + 268 + 264, 100000);  // b's data runs past the end
  WriteBytes(game / "cg.dat", partly);
  EXPECT_EQ(Resolve("a.cg"), "good a");
  EXPECT_EQ(Resolve("b.cg"), "<none>");
}

TEST_F(ResourceFilesTest, FindArchiveEntryNeedsAFolderAndABackslash) {
  Archive("cg.dat", {{"a.cg", BytesOf("a")}});
  EXPECT_TRUE(archives.FindArchiveEntry("cg\\a.cg"));
  EXPECT_FALSE(archives.FindArchiveEntry("a.cg"));
  // A backslash alone is not enough: the empty folder in front of it would otherwise match any
  // archive.
  EXPECT_FALSE(archives.FindArchiveEntry("\\a.cg"));
}

TEST_F(ResourceFilesTest, RelativeFormNamesTheArchiveOrTheFolderPath) {
  Archive("cgdata.dat", {{"a.cg", BytesOf("a")}});
  const RelativeResource inArchive =
      ResolveResourceFileRelative(archives, table, true, "cg", "a.cg");
  EXPECT_TRUE(inArchive.inArchive);
  // The archive is given by its file name without the game folder, while a loose file gets folder
  // and name joined by a backslash, whether it exists or not.
  EXPECT_EQ(inArchive.path, "cgdata.dat");
  EXPECT_EQ(inArchive.size, 1u);
  const RelativeResource loose = ResolveResourceFileRelative(archives, table, true, "cg", "b.cg");
  EXPECT_FALSE(loose.inArchive);
  EXPECT_EQ(loose.path, "cg\\b.cg");
}

TEST_F(ResourceFilesTest, ReadsAnArchiveAgainWhenItChanged) {
  // Three bytes can't even hold the entry count, so this file offers no entries until it is
  // rewritten.
  WriteBytes(game / "cg.dat", {9, 9, 9});
  EXPECT_EQ(Resolve("a.cg"), "<none>");
  Archive("cg.dat", {{"a.cg", BytesOf("old")}});
  EXPECT_EQ(Resolve("a.cg"), "old");
  // "a.cg" is now the second entry with a longer content; an index kept from the earlier file
  // would lead to the wrong bytes.
  Archive("cg.dat", {{"x.cg", BytesOf("x")}, {"a.cg", BytesOf("rewritten")}});
  EXPECT_EQ(Resolve("a.cg"), "rewritten");
  Archive("cg2.dat", {{"a.cg", BytesOf("added")}});
  EXPECT_EQ(Resolve("a.cg"), "added");
}

TEST_F(ResourceFilesTest, ReadsListedEntriesFromCloseAndFarApartPlaces) {
  Archive("seen.dat", {{"seen0001.sdt", BytesOf("one")}, {"seen0002.sdt", BytesOf("two")}});
  // The 300 KiB member puts a wide gap between two listed entries, whereas those of seen.dat lie
  // next to each other.
  Archive("seen2.dat", {{"seen0003.sdt", BytesOf("three")},
                        {"movie.bin", FileBytes(300 * 1024, 0)},
                        {"seen0004.sdt", BytesOf("four")}});
  std::vector<ArchiveListEntry> list = archives.ListArchiveEntries("seen", "sdt");
  // A copy of the first entry that points to a file which does not exist; its failure must not
  // spoil the other results.
  list.push_back(list.front());
  list.back().archivePath = game / "gone.dat";
  std::vector<std::string> got;
  // Results come back in the order of the list, one for each entry, and an entry that can't be
  // read gives an empty one.
  for (const auto& bytes : ReadArchiveEntries(list)) {
    got.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : "<none>");
  }
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three", "four", "<none>"}));
}

TEST(ResourceArchives, AnswersFromMemoryOnceTheIndexIsRead) {
  TempFolder game;
  WriteBytes(game / "cg.dat", EncodeArchive({{"a.cg", BytesOf("a")}}));
  // With the largest possible second argument the index is not checked against the disk again, in
  // contrast to the 0 used by the fixture.
  ResourceArchives archives(game.path(), std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(archives.FindArchiveEntry("cg\\a.cg"));
  std::filesystem::remove(game / "cg.dat");
  // The entry is still reported although its archive is gone; such an answer gives a place, not a
  // promise that the bytes can be read.
  EXPECT_TRUE(archives.FindArchiveEntry("cg\\a.cg"));
  // Setting the game folder, even to the same path, drops the remembered index, so the removal is
  // noticed.
  archives.SetGameFolder(game.path());
  EXPECT_FALSE(archives.FindArchiveEntry("cg\\a.cg"));
}

}  // namespace
}  // namespace ruvo
