// The ruvo-asm program: writes the file only for good source, reports faults with file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/script_assembler.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

class RuvoAsm : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "ruvo_asm_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Run(const std::string& args) {
    const std::string command = std::string(RUVO_BINARY_DIR) + "/ruvo-asm " + args + " 2>" + (dir_ / "err").string();
    return WEXITSTATUS(std::system(command.c_str()));
  }

  fs::path dir_;
};

TEST_F(RuvoAsm, WritesTheAssembledFile) {
  const std::string source = "start:\nMSGWNDTEXT \"はい\"\nR\nGOTO start\n";
  Write(dir_ / "s.txt", source);
  ASSERT_EQ(Run("--key ABC --game-id demo --codepage 932 -o " + (dir_ / "seen0001.sdt").string() + " " +
                (dir_ / "s.txt").string()),
            0)
      << Read(dir_ / "err");
  AssemblerOptions options;
  options.keyCode = "ABC";
  options.gameId = "demo";
  options.codePage = 932;
  const AssemblyResult expected = AssembleScenario(source, options);
  ASSERT_TRUE(expected.Ok());
  EXPECT_EQ(Read(dir_ / "seen0001.sdt"), std::string(expected.file.begin(), expected.file.end()));
}

TEST_F(RuvoAsm, BadSourceLeavesTheOutputAlone) {
  Write(dir_ / "bad.txt", "Disp\nWait \"x\"\n");
  Write(dir_ / "seen0001.sdt", "old");
  EXPECT_EQ(Run("-o " + (dir_ / "seen0001.sdt").string() + " " + (dir_ / "bad.txt").string()), 1);
  EXPECT_NE(Read(dir_ / "err").find((dir_ / "bad.txt").string() + ":2: expected an integer"), std::string::npos)
      << Read(dir_ / "err");
  EXPECT_EQ(Read(dir_ / "seen0001.sdt"), "old");
}

TEST_F(RuvoAsm, MissingInputOrBadArgumentsFail) {
  EXPECT_EQ(Run("-o " + (dir_ / "x.sdt").string() + " " + (dir_ / "none.txt").string()), 1);
  EXPECT_EQ(Run("--codepage 1252 -o x y"), 2);
  EXPECT_FALSE(fs::exists(dir_ / "x.sdt"));
}

}  // namespace
}  // namespace ruvo
