/*
 * Checks path lookup, listing, reading, writing and copying against real files in temporary
 * folders. Two fixtures lay out a folder tree before each of their tests, one for matching names
 * and one for links that stay in or lead out of the game folder; the remaining tests make what
 * they need themselves. Calls that might wait forever, or that need a process-wide limit, run in a
 * forked child whose exit status carries the result back. Game paths and listed names are in the
 * game code page, so byte escapes stand opposite UTF-8 names on disk.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ReadText;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Passes no root, so links are not filtered out. The write tests use it to show that no extra file
// stays behind.
std::vector<std::string> NamesIn(const Path& folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder, "*")) names.push_back(entry.name);
  return names;
}

// The tree has mixed-case names, a character whose second byte equals a backslash, and full-width
// capitals, each of which a plain byte comparison would get wrong.
class ResolveGamePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(temp / "Data/Bg/Sky.PNG", "sky");
    WriteText(temp / "表/file.txt", "hyou");
    WriteText(temp / "ＡＢ.txt", "wide");
  }
  TempFolder temp;
};

TEST_F(ResolveGamePathTest, MatchesEachComponentWithoutRegardToCase) {
  struct Case {
    const char* gamePath;
    const char* expected;  // relative to the base, UTF-8
  };
  // In the third case the doubled separators and the "." drop out, ".." steps back from Bg to
  // Data, BG then finds Bg again, and the separator at the end is ignored.
  for (const Case& c : {
           Case{"data\\bg\\sky.png", "Data/Bg/Sky.PNG"},
           Case{"DATA/BG/SKY.png", "Data/Bg/Sky.PNG"},
           Case{"data\\\\bg\\.\\..\\BG\\sky.png\\", "Data/Bg/Sky.PNG"},
           Case{"\x95\x5C\\FILE.TXT", "表/file.txt"},   // 0x5C is the trail byte, not a separator
           Case{"\x82\x81\x82\x82.TXT", "ＡＢ.txt"},    // full-width letters fold too
           Case{"data\\New\\x.txt", "Data/New/x.txt"},  // missing components keep their spelling
           Case{"", ""},
       }) {
    const auto resolved = ResolveGamePath(temp.path(), c.gamePath);
    ASSERT_TRUE(resolved) << c.gamePath;
    EXPECT_EQ(*resolved, *c.expected != '\0' ? temp / c.expected : temp.path()) << c.gamePath;
  }
}

TEST_F(ResolveGamePathTest, RefusesPathsLeavingTheBase) {
  // The second path goes down one folder and up two, so counting must follow the depth and not
  // just look at the start. Rooted paths are refused with either slash, drive letters with or
  // without one.
  for (const char* gamePath : {"..\\x", "data\\..\\..\\x", "\\x", "/etc/passwd", "c:\\x", "C:x"}) {
    EXPECT_FALSE(ResolveGamePath(temp.path(), gamePath)) << gamePath;
  }
}

// Unlike ResolveGamePath, which accepts missing components so that files can be created,
// FindGamePath gives nothing for them.
TEST_F(ResolveGamePathTest, FindRequiresAnExistingEntry) {
  EXPECT_EQ(FindGamePath(temp.path(), "DATA"), temp.path() / "Data");
  EXPECT_FALSE(FindGamePath(temp.path(), "data\\missing.png"));
  EXPECT_FALSE(FindGamePath(temp.path(), "..\\x"));
}

// A game folder with links in and out of it, beside a folder the game must never reach.
class GameLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    WriteText(game / "Inside/File.txt", "inside");
    WriteText(temp / "outside/secret.txt", "secret");
    // A relative target counts from the folder holding the link, so this leads to the folder
    // beside the game.
    fs::create_symlink("../outside", game / "Up");
    fs::create_symlink(temp / "outside/secret.txt", game / "Absolute.txt");
    fs::create_symlink("Inside/File.txt", game / "Near.txt");
    fs::create_symlink("Inside", game / "Alias");
    // Starts inside the game folder and climbs out on the way: Inside, game, temp, then outside.
    fs::create_symlink("Inside/../../outside", game / "Detour");
    // The target would lie inside the game folder, but nothing is there.
    fs::create_symlink("nowhere", game / "Dangling.txt");
    // Points at itself, so following it never ends in a file.
    fs::create_symlink("Loop", game / "Loop");
    // On Linux /proc/self/root stands for the root of the file system, so this ends in /etc
    // without naming it directly.
    fs::create_symlink("/proc/self/root/etc", game / "Magic");
    fs::create_symlink(game, temp / "game-link");
  }
  TempFolder temp;
  // Must stay below temp: members are initialised in the order they are declared, and this one
  // uses temp.
  Path game = temp / "game";
};

TEST_F(GameLinksTest, GamePathsThroughLinksStayInsideTheGameFolder) {
  struct Case {
    const char* gamePath;
    const char* expected;  // relative to the game folder; nullptr: refused
  };
  // An accepted path keeps the name of the link, as in Near.txt, and not that of its target. A new
  // file may be named through Alias, which stays inside, but not through Up.
  for (const Case& c : {
           Case{"inside\\file.txt", "Inside/File.txt"},
           Case{"near.txt", "Near.txt"},
           Case{"ALIAS\\FILE.TXT", "Alias/File.txt"},
           Case{"alias\\new.txt", "Alias/new.txt"},
           Case{"up\\secret.txt", nullptr},
           Case{"UP\\SECRET.TXT", nullptr},
           Case{"up\\new.txt", nullptr},  // to be created through the link
           Case{"up", nullptr},
           Case{"absolute.txt", nullptr},
           Case{"detour\\secret.txt", nullptr},
           Case{"dangling.txt", nullptr},
           Case{"loop", nullptr},
           Case{"magic\\passwd", nullptr},
       }) {
    const auto resolved = ResolveGamePath(game, c.gamePath);
    if (c.expected == nullptr) {
      EXPECT_FALSE(resolved) << c.gamePath << " gave " << resolved.value_or("");
    } else {
      EXPECT_EQ(resolved, game / c.expected) << c.gamePath;
    }
  }
  // A game folder reached through a link of its own is no escape.
  EXPECT_EQ(FindGamePath(temp / "game-link", "near.txt"), temp / "game-link/Near.txt");
}

// Both checks go through the same table, so they cannot drift apart unnoticed. Both also refuse a
// path that does not exist, as Inside/missing shows.
TEST_F(GameLinksTest, TheKernelAndTheCanonicalCheckAgree) {
  struct Case {
    const char* path;  // below the game folder
    bool inside;
  };
  for (const Case& c :
       {Case{"Inside/File.txt", true}, Case{"Near.txt", true}, Case{"Alias/File.txt", true},
        Case{".", true}, Case{"Up", false}, Case{"Up/secret.txt", false},
        Case{"Absolute.txt", false}, Case{"Detour", false}, Case{"Dangling.txt", false},
        Case{"Loop", false}, Case{"Magic", false}, Case{"Inside/missing", false}}) {
    EXPECT_EQ(LiesBeneath(game, game / c.path), c.inside) << c.path;
    EXPECT_EQ(LiesBeneathCanonically(game, game / c.path), c.inside) << c.path;
  }
  EXPECT_FALSE(LiesBeneath(game, temp / "outside/secret.txt")) << "not below the folder at all";
  // The path climbs out of Inside, and the Near.txt link then leads back to Inside/File.txt. It is
  // refused all the same, so neither the matching start nor the final target is enough.
  EXPECT_FALSE(LiesBeneathCanonically(game / "Inside", game / "Inside/../Near.txt"));
}

TEST_F(GameLinksTest, ListingsLeaveOutLinksThatLeaveTheGameFolder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(game, "*.txt", game)) names.push_back(entry.name);
  EXPECT_EQ(names, std::vector<std::string>{"Near.txt"});
  // The three are Absolute.txt, Dangling.txt and Near.txt, so a link to nothing is listed too.
  EXPECT_EQ(ListFolder(game, "*.txt").size(), 3u) << "without a root every entry is listed";
  EXPECT_EQ(ListFolder(game / "Alias", "*", game).size(), 1u);
}

// Named pipes and devices where a game expects files: every call refuses them at once. The calls
// run in a child process, so that one that waits fails the test instead of hanging it.
TEST(ReadFile, PipesAndDevicesAreRefusedWithoutWaiting) {
  TempFolder temp;
  ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", temp / "device");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opening a pipe normally waits for the other end. If a call does so, the alarm ends the child
    // by a signal, and WIFEXITED is then false in the parent.
    alarm(10);
    // Counts the calls that succeeded; with two names and five calls it is at most 10, which fits
    // in an exit status.
    int opened = 0;
    for (const char* name : {"pipe", "device"}) {
      opened += ReadWholeFile(temp / name).has_value();
      opened += ReadFileRange(temp / name, 0, 1).has_value();
      opened += ReadFileStart(temp / name, 10).has_value();
      opened += WriteFileRange(temp / name, 0, ToBytes("x"));
      opened += CopyFileReplacing(temp / name, temp / "copy");
    }
    // Leaves without running destructors or exit handlers, so the child does not clean up what the
    // parent still uses.
    _exit(opened);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "a call waited on the pipe";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "calls that took a pipe or a device for a file";
}

TEST(ReadFile, StartReadsAtMostTheBytesAsked) {
  TempFolder temp;
  WriteText(temp / "f", "abcdef");
  // Asking for 0 bytes gives an empty result and not an error, and asking for 100 gives the 6
  // there are.
  for (const auto& [maxSize, expected] :
       {std::pair<std::size_t, const char*>{0, ""}, {4, "abcd"}, {6, "abcdef"}, {100, "abcdef"}}) {
    const auto bytes = ReadFileStart(temp / "f", maxSize);
    ASSERT_TRUE(bytes) << maxSize;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected);
  }
  EXPECT_FALSE(ReadFileStart(temp / "missing", 4));
  EXPECT_FALSE(ReadFileStart(temp.path(), 4));
}

TEST(ReadFile, MissingFilesAndFoldersAreErrors) {
  TempFolder temp;
  EXPECT_FALSE(ReadWholeFile(temp / "missing"));
  EXPECT_FALSE(ReadWholeFile(temp.path()));
  // Even an empty range needs the file to exist.
  EXPECT_FALSE(ReadFileRange(temp / "missing", 0, 0));
  EXPECT_FALSE(GetFileStamp(temp / "missing"));
}

TEST(ReadFile, RangeMustLieInsideTheFile) {
  TempFolder temp;
  WriteText(temp / "f", "abcdef");
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    const char* expected;  // nullptr: no result
  };
  // The end of the file is a valid offset for an empty range (6, 0), but one past it (7, 0) is
  // not. In the last two cases offset plus size wraps round to 0 in 64 bits, so a check that
  // simply compared the sum with the file size would let them through.
  for (const Case& c :
       {Case{0, 0, ""}, Case{2, 3, "cde"}, Case{5, 1, "f"}, Case{0, 6, "abcdef"}, Case{6, 0, ""},
        Case{6, 1, nullptr}, Case{7, 0, nullptr}, Case{3, 4, nullptr},
        Case{std::numeric_limits<std::uint64_t>::max(), 1, nullptr},
        Case{1, std::numeric_limits<std::size_t>::max(), nullptr}}) {
    const auto bytes = ReadFileRange(temp / "f", c.offset, c.size);
    if (c.expected == nullptr) {
      EXPECT_FALSE(bytes) << c.offset << "+" << c.size;
    } else {
      ASSERT_TRUE(bytes) << c.offset << "+" << c.size;
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.expected);
    }
  }
  EXPECT_EQ(GetFileStamp(temp / "f")->size, 6u);
}

TEST(ListFolder, MatchesPatternsWithoutCaseAndSortsLikeNtfs) {
  TempFolder temp;
  for (const char* name : {"b.txt", "A.TXT", "_z.txt", "表.txt", "ｂ.txt", "c.dat", "noext"}) {
    WriteText(temp / name, "12345");
  }
  std::filesystem::create_directory(temp / "Sub.txt");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;  // game code page
  };
  // The order compares upper-case forms: "_" comes after the capitals, so _z.txt follows Sub.txt,
  // whereas lower-case forms would put it first. A "?" stands for one character even when that
  // takes two bytes, and "*.*" also matches noext, which has no dot.
  for (const Case& c : std::vector<Case>{
           {"*.TXT", {"A.TXT", "b.txt", "Sub.txt", "_z.txt", "\x95\x5C.txt", "\x82\x82.txt"}},
           {"?.txt", {"A.TXT", "b.txt", "\x95\x5C.txt", "\x82\x82.txt"}},
           {"*.*",
            {"A.TXT", "b.txt", "c.dat", "noext", "Sub.txt", "_z.txt", "\x95\x5C.txt",
             "\x82\x82.txt"}},
           {"N*", {"noext"}},
           {"*x*t",
            {"A.TXT", "b.txt", "noext", "Sub.txt", "_z.txt", "\x95\x5C.txt", "\x82\x82.txt"}},
           {"\x82\x61.*", {"\x82\x82.txt"}},  // full-width B matches full-width b
           {"*.bmp", {}},
       }) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : ListFolder(temp.path(), c.pattern)) names.push_back(entry.name);
    EXPECT_EQ(names, c.names) << c.pattern;
  }
  const auto entries = ListFolder(temp.path(), "s*");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].isFolder);
  EXPECT_EQ(entries[0].path, temp / "Sub.txt");
  EXPECT_EQ(ListFolder(temp.path(), "c.dat").at(0).size, 5u);
  EXPECT_TRUE(ListFolder(temp / "missing", "*").empty());
}

TEST(WriteFile, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  TempFolder temp;
  WriteText(temp / "save.dat", "old");
  EXPECT_TRUE(WriteFileAtomically(temp / "save.dat", ToBytes("new contents")));
  EXPECT_EQ(ReadText(temp / "save.dat"), "new contents");
  EXPECT_EQ(NamesIn(temp.path()), std::vector<std::string>{"save.dat"});
  // The missing folder is not created on the way.
  EXPECT_FALSE(WriteFileAtomically(temp / "missing/save.dat", ToBytes("x")));
}

TEST(WriteFile, InterruptedAtomicWriteKeepsTheOldFile) {
  TempFolder temp;
  WriteText(temp / "save.dat", "old save");
  // A child process whose file-size limit stops the write halfway.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With the signal ignored, a write beyond the limit returns an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes are far fewer than the 100,000 to be written, so the write cannot finish.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WriteFileAtomically(temp / "save.dat", Bytes(100'000, 'n')) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-off write was reported as success";
  EXPECT_EQ(ReadText(temp / "save.dat"), "old save");
  EXPECT_EQ(NamesIn(temp.path()), std::vector<std::string>{"save.dat"});
}

TEST(WriteFile, RangeWritesInPlaceAndZeroFillsGaps) {
  TempFolder temp;
  ASSERT_TRUE(WriteFileRange(temp / "f", 2, ToBytes("ab")));
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(ReadText(temp / "f"), std::string("\0\0ab", 4));
  ASSERT_TRUE(WriteFileRange(temp / "f", 0, ToBytes("X")));
  // The file keeps its four bytes: a range write does not cut off what follows it.
  EXPECT_EQ(ReadText(temp / "f"), std::string("X\0ab", 4));
  EXPECT_FALSE(WriteFileRange(temp / "missing/f", 0, ToBytes("X")));
}

TEST(FileOperations, CopyDeleteAndFolders) {
  TempFolder temp;
  WriteText(temp / "a", "alpha");
  WriteText(temp / "b", "beta");
  EXPECT_TRUE(CopyFileReplacing(temp / "a", temp / "b"));
  EXPECT_EQ(ReadText(temp / "b"), "alpha");
  EXPECT_FALSE(CopyFileReplacing(temp / "missing", temp / "c"));
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(FileExists(temp / "c"));

  EXPECT_TRUE(CreateFolder(temp / "x/y/z"));
  // A folder that already exists counts as success.
  EXPECT_TRUE(CreateFolder(temp / "x/y/z"));
  EXPECT_TRUE(FolderExists(temp / "x/y"));
  EXPECT_FALSE(FileExists(temp / "x/y"));
  EXPECT_FALSE(CreateFolder(temp / "a"));  // a file is in the way

  EXPECT_FALSE(DeleteFileAt(temp / "x"));  // folders are not files
  EXPECT_TRUE(DeleteFileAt(temp / "a"));
  EXPECT_FALSE(FileExists(temp / "a"));
  // Deleting a file that is no longer there is reported as a failure.
  EXPECT_FALSE(DeleteFileAt(temp / "a"));
}

}  // namespace
}  // namespace ruvo::platform
