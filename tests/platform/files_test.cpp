#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <limits>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ReadText;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::vector<std::string> NamesIn(const Path& folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder, "*")) names.push_back(entry.name);
  return names;
}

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
  for (const char* gamePath : {"..\\x", "data\\..\\..\\x", "\\x", "/etc/passwd", "c:\\x", "C:x"}) {
    EXPECT_FALSE(ResolveGamePath(temp.path(), gamePath)) << gamePath;
  }
}

TEST_F(ResolveGamePathTest, FindRequiresAnExistingEntry) {
  EXPECT_EQ(FindGamePath(temp.path(), "DATA"), temp.path() / "Data");
  EXPECT_FALSE(FindGamePath(temp.path(), "data\\missing.png"));
  EXPECT_FALSE(FindGamePath(temp.path(), "..\\x"));
}

TEST(ReadFile, MissingFilesAndFoldersAreErrors) {
  TempFolder temp;
  EXPECT_FALSE(ReadWholeFile(temp / "missing"));
  EXPECT_FALSE(ReadWholeFile(temp.path()));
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
  EXPECT_FALSE(WriteFileAtomically(temp / "missing/save.dat", ToBytes("x")));
}

TEST(WriteFile, InterruptedAtomicWriteKeepsTheOldFile) {
  TempFolder temp;
  WriteText(temp / "save.dat", "old save");
  // A child process whose file-size limit stops the write halfway.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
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
  EXPECT_EQ(ReadText(temp / "f"), std::string("\0\0ab", 4));
  ASSERT_TRUE(WriteFileRange(temp / "f", 0, ToBytes("X")));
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
  EXPECT_FALSE(FileExists(temp / "c"));

  EXPECT_TRUE(CreateFolder(temp / "x/y/z"));
  EXPECT_TRUE(CreateFolder(temp / "x/y/z"));
  EXPECT_TRUE(FolderExists(temp / "x/y"));
  EXPECT_FALSE(FileExists(temp / "x/y"));
  EXPECT_FALSE(CreateFolder(temp / "a"));  // a file is in the way

  EXPECT_FALSE(DeleteFileAt(temp / "x"));  // folders are not files
  EXPECT_TRUE(DeleteFileAt(temp / "a"));
  EXPECT_FALSE(FileExists(temp / "a"));
  EXPECT_FALSE(DeleteFileAt(temp / "a"));
}

}  // namespace
}  // namespace ruvo::platform
