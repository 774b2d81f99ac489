// ruvo-mkconfig against the stored layout, and the runtime's reader on what it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "script/system_config.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

// A raw string, so the backslashes in exitScript.label reach the tool and it has to resolve the
// escapes itself. Array fields are set at their first and last elements, such as fontSlots 0 and
// 49 or msgwnd 0 and 19, to expose a wrong stride. ExpectedSystemDat has to change along with it.
const char* const kDescription = R"(# every kind of field
saveHeaderStamp = 1, 2, 0xFF
sysModeNo = -3
language = 1
gameTitle = "テスト"
screenWidth = 800
screenHeight = 0x258
objRangeBound2 = 0xFFFFFFFF
exitScript.seen = 65535
exitScript.label = "say \"hi\" \\ bye"
menuFullScreenScript.seen = -1
fontSlots[0].height = 24
fontSlots[49].shadowColor = #102030
charNames[2] = "名前"
sysObjNumbers.selEndObj = 13
seenKeyCode = "KEY"
msgwnd[0].frameX = -32768
msgwnd[19].plateFile = "plate.cg"
selwnd[3].frameFile[3] = "sel.cg"
selwnd[19].textColor = #FF8000
)";

// Writes the low `size` bytes of `value`, lowest first: 0x102030 with size 3 becomes 30 20 10.
// Nothing checks that the place lies inside `bytes`.
void Put(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int b = 0; b < size; ++b) bytes[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
}
// Copies the text without a NUL; the zero-filled buffer supplies the end.
void Put(Bytes& bytes, std::size_t at, std::string_view text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

// kDescription written down independently, byte by byte at the stored offsets.
Bytes ExpectedSystemDat() {
  // Three blocks: 8596 bytes of configuration, 20 message windows of 716 bytes from 8596, and 20
  // selection windows of 1364 bytes from 22916, together 50196.
  Bytes bytes(50196, 0);
  // The stamp 1, 2, 0xFF lands as bytes 01 02 FF; the fourth, not given in the description, stays
  // zero.
  Put(bytes, 0, 0xFF0201, 3);
  Put(bytes, 4, static_cast<std::uint32_t>(-3), 4);
  Put(bytes, 8, 1, 1);
  Put(bytes, 9, "\x83\x65\x83\x58\x83\x67");
  Put(bytes, 530, 800, 2);
  Put(bytes, 532, 600, 2);
  Put(bytes, 588, 0xFFFFFFFF, 4);
  Put(bytes, 3194, 0xFFFF, 2);
  Put(bytes, 3196, "say \"hi\" \\ bye");
  Put(bytes, 3456, 0xFFFFFFFF, 4);
  Put(bytes, 4244, 24, 4);
  // Slot 49 starts at 4244 + 49 * 28 = 5616, and its shadow colour lies 21 bytes in, at 5637.
  Put(bytes, 4244 + 49 * 28 + 21, 0x102030, 3);  // blue, green, red
  Put(bytes, 5644 + 2 * 50, "\x96\xBC\x91\x4F");
  Put(bytes, 8326, 13, 2);
  Put(bytes, 8336, "KEY");
  // -32768 as a 16-bit two's complement value.
  Put(bytes, 8596 + 2, 0x8000, 2);
  Put(bytes, 8596 + 19 * 716 + 311, "plate.cg");
  Put(bytes, 22916 + 3 * 1364 + 34 + 3 * 260, "sel.cg");
  Put(bytes, 22916 + 19 * 1364 + 4, 0xFF8000, 3);
  return bytes;
}

class MkConfig : public ::testing::Test {
 protected:
  // Writes the description to desc.txt, the name the error messages are expected to carry, and
  // runs the tool on it. The exit code is left to the caller, as some tests want a failure.
  ToolRun Build(const std::string& description, const std::filesystem::path& output) {
    WriteText(folder / "desc.txt", description);
    return RunToolProgram("ruvo-mkconfig", {(folder / "desc.txt").string(), output.string()},
                          folder);
  }
  // Each test gets its own fixture object, and with it a fresh folder.
  TempFolder folder;
};

TEST_F(MkConfig, WritesEveryNamedFieldAtItsOffsetAndZeroElsewhere) {
  const ToolRun run = Build(kDescription, folder / "system.dat");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadBytes(folder / "system.dat"), ExpectedSystemDat());
}

TEST_F(MkConfig, RuntimeReaderReadsWhatTheToolWrote) {
  GameConfig config;
  // The other tests write system.dat in lower case. LoadSystemConfig is given only the folder, so
  // it has to find this spelling too.
  ASSERT_EQ(Build(kDescription, folder / "System.DAT").exitCode, 0);
  ASSERT_TRUE(LoadSystemConfig(folder.path(), config));
  EXPECT_EQ(config.systemConfig.sysModeNo, -3);
  EXPECT_STREQ(config.systemConfig.gameTitle, "\x83\x65\x83\x58\x83\x67");
  EXPECT_EQ(config.systemConfig.screenHeight, 600);
  EXPECT_EQ(config.systemConfig.menuFullScreenScript.seen, -1);
  EXPECT_STREQ(config.systemConfig.exitScript.label, "say \"hi\" \\ bye");
  // BgrColor takes blue first, so #102030 reads back as 0x30, 0x20, 0x10.
  EXPECT_EQ(config.systemConfig.fontSlots[49].shadowColor, (BgrColor{0x30, 0x20, 0x10}));
  EXPECT_EQ(config.systemConfig.sysObjNumbers.selEndObj, 13);
  EXPECT_EQ(config.msgWndTemplates[0].frameX, -32768);
  EXPECT_STREQ(config.msgWndTemplates[19].plateFile, "plate.cg");
  EXPECT_STREQ(config.selWndTemplates[3].frameFile[3], "sel.cg");
  EXPECT_EQ(config.selWndTemplates[19].textColor, (BgrColor{0x00, 0x80, 0xFF}));
}

TEST_F(MkConfig, ShortFileFillsWhatItHolds) {
  GameConfig config;
  ASSERT_EQ(Build(kDescription, folder / "full.dat").exitCode, 0);
  const Bytes full = ReadBytes(folder / "full.dat");
  // 8596 bytes end exactly where the message windows begin; four more bring in frameX of the first
  // window, stored at 8598. Fields beyond the end of the file must read as zero or empty.
  for (const std::size_t length : {std::size_t{8596}, std::size_t{8596 + 4}}) {
    WriteBytes(folder / "system.dat", std::span(full).first(length));
    ASSERT_TRUE(LoadSystemConfig(folder.path(), config)) << length;
    EXPECT_STREQ(config.systemConfig.seenKeyCode, "KEY");
    EXPECT_EQ(config.msgWndTemplates[0].frameX, length > 8596 ? -32768 : 0);
    EXPECT_STREQ(config.msgWndTemplates[19].plateFile, "");
    EXPECT_STREQ(config.selWndTemplates[3].frameFile[3], "");
  }
}

TEST_F(MkConfig, MissingFileFailsAndLeavesTheConfigurationZero) {
  GameConfig config;
  ASSERT_EQ(Build(kDescription, folder / "system.dat").exitCode, 0);
  // Fills the configuration first, so that the zeros checked below show that a failed load clears
  // old values.
  ASSERT_TRUE(LoadSystemConfig(folder.path(), config));
  std::filesystem::remove(folder / "system.dat");
  EXPECT_FALSE(LoadSystemConfig(folder.path(), config));
  EXPECT_EQ(config.systemConfig.screenWidth, 0);
  EXPECT_EQ(config.msgWndTemplates[0].frameX, 0);
  std::filesystem::create_directory(folder / "system.dat");
  EXPECT_FALSE(LoadSystemConfig(folder.path(), config)) << "a folder is not a configuration file";
}

// A pipe in place of the file fails the read at once; a longer file is read up to its three
// blocks; a count beyond its bound fails with the field named and leaves the configuration zero.
TEST_F(MkConfig, OnlyARegularFileWithValuesInBoundsIsRead) {
  GameConfig config;
  // The tool accepts this siCount, as the number fits its field; it is the runtime's reader that
  // must refuse it.
  ASSERT_EQ(
      Build(std::string(kDescription) + "siCount = 0x7FFFFFFF\n", folder / "bad.dat").exitCode, 0);
  ASSERT_EQ(Build(kDescription, folder / "good.dat").exitCode, 0);
  Bytes longer = ReadBytes(folder / "good.dat");
  // The added bytes are 0xFF rather than zero, and the load must still succeed with the last block
  // intact.
  longer.resize(longer.size() + 100'000, 0xFF);
  WriteBytes(folder / "system.dat", longer);
  EXPECT_TRUE(LoadSystemConfig(folder.path(), config));
  EXPECT_STREQ(config.selWndTemplates[3].frameFile[3], "sel.cg");

  std::filesystem::copy_file(folder / "bad.dat", folder / "system.dat",
                             std::filesystem::copy_options::overwrite_existing);
  const SystemConfigLoad bad = LoadSystemConfig(folder.path(), config);
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.fault.find("siCount"), std::string::npos) << bad.fault;
  EXPECT_EQ(config.systemConfig.screenHeight, 0);
  EXPECT_EQ(config.systemConfig.siCount, 0u);

  // mkfifo fails when the name is already taken, so the regular file has to go first.
  std::filesystem::remove(folder / "system.dat");
  ASSERT_EQ(mkfifo((folder / "system.dat").c_str(), 0600), 0);
  // Opening a pipe without a writer can block forever, so the load runs in a child process. If it
  // hangs, the alarm kills the child after ten seconds, and WIFEXITED is then false in the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    // Exit code 0 means the load was refused. _exit skips destructors and exit handlers, so the
    // child does not remove the folder the parent still uses.
    _exit(LoadSystemConfig(folder.path(), config) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the read waited on the pipe";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One faulty description, with the place and a fragment of the message that must both appear in
// the tool's error output.
struct BadDescription {
  std::string text;
  std::string place;  // "desc.txt:LINE:"
  std::string message;
};

TEST_F(MkConfig, BadLinesAreNamedAndNothingIsWritten) {
  const std::string tooLong(260, 'a');
  std::string fiftyBytes;
  // Each character takes two bytes in code page 932, so 25 of them make 50, one more than a
  // 50-byte name can hold beside its NUL.
  for (int i = 0; i < 25; ++i) fiftyBytes += "あ";
  const BadDescription cases[] = {
      {"screenWidth 800", ":1:", "expected \"field = value\""},
      {"# c\n\nnoSuchField = 1", ":3:", "unknown field \"noSuchField\""},
      {"screenWidth = 65536", ":1:", "from 0 to 65535"},
      {"screenWidth = -1", ":1:", "from 0 to 65535"},
      {"msgwnd[0].frameX = 32768", ":1:", "from -32768 to 32767"},
      {"sysModeNo = 12abc", ":1:", "not an integer"},
      {"gameTitle = unquoted", ":1:", "double quotes"},
      {"gameTitle = \"a\"b\"", ":1:", "quote inside"},
      {"gameTitle = \"" + tooLong + "\"", ":1:", "at most 259"},
      {"charNames[0] = \"" + fiftyBytes + "\"", ":1:", "at most 49"},
      {"gameTitle = \"\xF0\x9F\x98\x80\"", ":1:", "is not in code page 932"},
      {"charNames = \"x\"", ":1:", "needs an index 0..49"},
      {"charNames[50] = \"x\"", ":1:", "not below 50"},
      {"screenWidth[0] = 1", ":1:", "not an array"},
      {"fontSlots[1][2].height = 1", ":1:", "more than one index"},
      {"msgwnd[20].frameX = 1", ":1:", "not below 20"},
      {"msgwnd[0] = 1", ":1:", "names no field"},
      {"defaultTextColor = #12345", ":1:", "#RRGGBB"},
      {"saveHeaderStamp = 1,2,3,4,5", ":1:", "1 to 4 comma-separated"},
      {"gameId = \"a\"\ngameId = \"b\"", ":2:", "already set on line 1"},
  };
  for (const BadDescription& c : cases) {
    const ToolRun run = Build(c.text, folder / "out.dat");
    EXPECT_EQ(run.exitCode, 1) << c.text;
    EXPECT_NE(run.errors.find("desc.txt" + c.place), std::string::npos) << c.text << "\n"
                                                                        << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.text << "\n" << run.errors;
    // The cases share one folder, so an output file written by one case would make the later ones
    // fail here as well.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dat")) << c.text;
  }
}

TEST_F(MkConfig, EveryBadLineIsReportedAndAnOldOutputStaysWhole) {
  WriteText(folder / "out.dat", "old");
  const ToolRun run =
      Build("screenWidth = x\nscreenHeight = 600\nlanguage = 256\n", folder / "out.dat");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("desc.txt:1:"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("desc.txt:2:"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("desc.txt:3:"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadBytes(folder / "out.dat"), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace ruvo::tools::test
