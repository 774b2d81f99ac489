// The ruvo-asm program: writes the file only for good source, reports faults with file and line.
#include <gtest/gtest.h>

#include <string>

#include "common/script_assembler.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

// Assembles the same source in this process and compares whole files, so the test covers how the
// program reads its input and passes its options on. The byte encoding itself is not checked here.
TEST(RuvoAsm, WritesTheAssembledFile) {
  TempFolder dir;
  const std::string source = "start:\nMSGWNDTEXT \"はい\"\nR\nGOTO start\n";
  WriteText(dir / "s.txt", source);
  const ToolRun run =
      RunToolProgram("ruvo-asm",
                     {"--key", "ABC", "--game-id", "demo", "--codepage", "932", "-o",
                      (dir / "seen0001.sdt").string(), (dir / "s.txt").string()},
                     dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // These values must stay equal to the command line above, or the two files differ.
  AssemblerOptions options;
  options.keyCode = "ABC";
  options.gameId = "demo";
  options.codePage = 932;
  const AssemblyResult expected = AssembleScenario(source, options);
  ASSERT_TRUE(expected.Ok());
  EXPECT_EQ(ReadBytes(dir / "seen0001.sdt"), expected.file);
}

TEST(RuvoAsm, BadSourceLeavesTheOutputAlone) {
  TempFolder dir;
  WriteText(dir / "bad.txt", "Disp\nWait \"x\"\nFoo\n");
  // An output from before, whose content shows whether the failed run touched it.
  WriteText(dir / "seen0001.sdt", "old");
  const ToolRun run = RunToolProgram(
      "ruvo-asm", {"-o", (dir / "seen0001.sdt").string(), (dir / "bad.txt").string()}, dir);
  EXPECT_EQ(run.exitCode, 1);
  const std::string source = (dir / "bad.txt").string();
  EXPECT_NE(run.errors.find("ruvo-asm: " + source + ":2: expected an integer"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("ruvo-asm: " + source + ":3: unknown command \"Foo\""),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(ReadBytes(dir / "seen0001.sdt"), Bytes({'o', 'l', 'd'}));
}

TEST(RuvoAsm, MissingInputOrBadArgumentsFail) {
  TempFolder dir;
  const std::string out = (dir / "x.sdt").string();
  EXPECT_EQ(RunToolProgram("ruvo-asm", {"-o", out, (dir / "none.txt").string()}, dir).exitCode, 1);
  const ToolRun badPage =
      RunToolProgram("ruvo-asm", {"--codepage", "1252", "-o", out, "in.txt"}, dir);
  EXPECT_EQ(badPage.exitCode, 1);
  // in.txt does not exist either, so the usage text proves that the code page was the reason for
  // the refusal.
  EXPECT_NE(badPage.errors.find("usage: ruvo-asm"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace ruvo::tools::test
