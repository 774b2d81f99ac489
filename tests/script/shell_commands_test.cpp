/*
 * Checks the commands that open web addresses, files and folders outside the game, and the debug
 * message with its clipboard report. The fixture lays out a game folder, a disc and some links
 * that lead out of the game. A test runs one or two instructions and reads the headless event log,
 * where each launch, message box and clipboard write leaves a line. The tables hold a script line
 * and the launch it should cause, with an empty string for a refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "script/debug/message_clipboard.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/script_vm_fixture.h"
#include "support/headless_events.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;

class ShellCommandsTest : public testing::ScriptVmFixture {
 protected:
  // "secret.txt" lies beside the game folder and can be reached only by "..", through a linked
  // file or through a linked folder, one for each way out that the tables try. Names with capitals
  // are there for the lookups that ignore case.
  ShellCommandsTest() {
    fs::create_directories(game / "doc");
    fs::create_directories(game / "Extras");
    fs::create_directories(disc / "Bonus");
    Touch(game / "readme.txt");
    Touch(game / "a'b; $(x).txt");
    Touch(game / "doc" / "page.html");
    Touch(temp / "secret.txt");
    fs::create_symlink(temp / "secret.txt", game / "link.txt");
    fs::create_symlink(temp.path(), game / "outside");
    std::ofstream(disc / "disc.ini") << "[disc]\ndiscKey=KEY01\n";
    engine.gameFolder = game;
  }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
  // Runs `source` one instruction after another, then reads the events it logged.
  std::vector<std::string> RunAndReadEvents(const std::string& source, int instructions) {
    // The script ends in a jump to itself, so a count larger than the source needs keeps running
    // valid code.
    LoadScript(source + "\nstop: GOTO stop");
    Run(instructions);
    return testing::ReadHeadlessEvents(temp / "events.log");
  }
  std::vector<std::string> LaunchLines(const std::vector<std::string>& events) const {
    std::vector<std::string> launches;
    for (const std::string& event : events) {
      if (event.starts_with("launch ")) launches.push_back(event);
    }
    return launches;
  }

  // These members are set before the constructor's body, which creates the folders they name.
  // `discs` uses `disc` and so has to follow it.
  fs::path game = temp / "game";
  fs::path disc = temp / "disc";
  // The first disc path does not exist, so the search has to pass over it to reach the second.
  testing::ScopedEnv discs{"RUVO_HEADLESS_DISCS",
                           (temp / "nothing").string() + ":" + disc.string()};
};

struct LaunchCase {
  const char* name;
  const char* source;
  const char* launched;  // below the game folder when it begins with '/'; empty: nothing launched
};

class Launches : public ShellCommandsTest, public ::testing::WithParamInterface<LaunchCase> {};

// A text is handed over as one argument; what would leave the game folder is refused.
TEST_P(Launches, HandOverOnlyWebAddressesAndFilesOfTheGame) {
  const std::vector<std::string> launches = LaunchLines(RunAndReadEvents(GetParam().source, 1));
  const std::string launched = GetParam().launched;
  if (launched.empty()) {
    EXPECT_TRUE(launches.empty()) << launches.front();
  } else {
    // A leading '/' stands for the game folder: "/doc/page.html" becomes the full path of that
    // file. Web addresses are compared as they are.
    const std::string target = launched.front() == '/' ? game.string() + launched : launched;
    EXPECT_EQ(launches, std::vector<std::string>{"launch " + target});
  }
}

// Only http and https count as web addresses, whatever their case; other texts are looked up as
// files of the game. A file is launched under its name on disk, so "doc/PAGE.html" gives
// "doc/page.html". Quotes, semicolons and "$(x)" have to arrive unchanged, as no shell may
// interpret them.
INSTANTIATE_TEST_SUITE_P(
    Table, Launches,
    ::testing::Values(
        LaunchCase{"Https", "OpenUrlFiles \"https://example.com/?a=1;b='2'\"",
                   "https://example.com/?a=1;b='2'"},
        LaunchCase{"SchemeInCapitals", "OpenUrlFiles \"HTTP://example.com/\"",
                   "HTTP://example.com/"},
        LaunchCase{"FtpIsNoWebAddress", "OpenUrlFiles \"ftp://example.com/\"", ""},
        LaunchCase{"OtherSchemeIsRefused", "OpenUrlFiles \"javascript:alert(1)\"", ""},
        LaunchCase{"UrlFileOfTheGame", "OpenUrlFiles \"doc/PAGE.html\"", "/doc/page.html"},
        LaunchCase{"UrlFileAbove", "OpenUrlFiles \"../secret.txt\"", ""},
        LaunchCase{"TextFileAnyCase", "OpenTextFiles \"README.TXT\"", "/readme.txt"},
        LaunchCase{"TextFileWithQuotesAndSemicolon", "OpenTextFiles \"a'b; $(x).txt\"",
                   "/a'b; $(x).txt"},
        LaunchCase{"TextFileAbove", "OpenTextFiles \"doc/../../secret.txt\"", ""},
        LaunchCase{"TextFileAbsolute", "OpenTextFiles \"/etc/passwd\"", ""},
        LaunchCase{"TextFileLinkOut", "OpenTextFiles \"link.txt\"", ""},
        LaunchCase{"TextFileThroughFolderLinkOut", "OpenTextFiles \"outside/secret.txt\"", ""},
        LaunchCase{"TextFileMissing", "OpenTextFiles \"none.txt\"", ""},
        LaunchCase{"TextFileThatIsAFolder", "OpenTextFiles \"doc\"", ""},
        LaunchCase{"TextFileEmpty", "OpenTextFiles \"\"", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
  const char* name;
  const char* source;
  std::int32_t result;
  const char* launched;  // "game/..." or "disc/..."; empty: nothing launched
};

class Folders : public ShellCommandsTest, public ::testing::WithParamInterface<FolderCase> {};

// The game folder first, then the first disc whose disc.ini carries the key; the result says
// whether the folder was found.
TEST_P(Folders, FindTheFolderInTheGameOrOnItsDisc) {
  // 7 is neither of the two results, so the check also shows that the command writes its 0 on
  // failure.
  DI(0) = 7;
  const std::vector<std::string> launches = LaunchLines(RunAndReadEvents(GetParam().source, 1));
  EXPECT_EQ(DI(0), GetParam().result);
  const std::string launched = GetParam().launched;
  if (launched.empty()) {
    EXPECT_TRUE(launches.empty()) << launches.front();
  } else {
    // The game and the disc both lie below `temp`, so the table's paths start there.
    EXPECT_EQ(launches, std::vector<std::string>{"launch " + (temp / launched).string()});
  }
}

// "extras" is found in the game itself, whereas "bonus" exists only on the disc and needs the
// right key. With KEY02 no disc matches, and the result is 0 even though the folder is there.
INSTANTIATE_TEST_SUITE_P(
    Table, Folders,
    ::testing::Values(
        FolderCase{"InTheGame", "OpenFoloder DI[0], \"KEY01\", \"extras\"", 1, "game/Extras"},
        FolderCase{"OnTheDisc", "OpenFoloder DI[0], \"KEY01\", \"bonus\"", 1, "disc/Bonus"},
        FolderCase{"WrongDiscKey", "OpenFoloder DI[0], \"KEY02\", \"Bonus\"", 0, ""},
        FolderCase{"AFileIsNoFolder", "OpenFoloder DI[0], \"KEY01\", \"readme.txt\"", 0, ""},
        FolderCase{"Above", "OpenFoloder DI[0], \"KEY01\", \"..\"", 0, ""},
        FolderCase{"LinkOut", "OpenFoloder DI[0], \"KEY01\", \"outside\"", 0, ""},
        FolderCase{"Absolute", "OpenFoloder DI[0], \"KEY01\", \"/tmp\"", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A key and a mouse button are held down when the command runs, and both have to read as released
// afterwards.
TEST_F(ShellCommandsTest, LaunchesForgetThePressedKeys) {
  engine.input.keyDown[13] = kKeyPressed;
  engine.input.mousePushButton = 1;
  RunAndReadEvents("OpenTextFiles \"readme.txt\"", 1);
  EXPECT_EQ(engine.input.keyDown[13].load(), kKeyUp);
  EXPECT_EQ(engine.input.mousePushButton.load(), 0);
}

TEST_F(ShellCommandsTest, GetSysModeNoGivesTheConfiguredNumber) {
  engine.config.systemConfig.sysModeNo = 12;
  RunAndReadEvents("GetSysModeNo DI[2]", 1);
  EXPECT_EQ(DI(2), 12);
}

// In debug mode the message goes to the clipboard and the operand into a box; outside it only the
// operand is consumed.
TEST_F(ShellCommandsTest, DebugMessageActsOnlyInDebugMode) {
  for (const bool debugMode : {false, true}) {
    SCOPED_TRACE(debugMode);
    // Removes the log of the pass before, as its events would otherwise be counted again.
    fs::remove(temp / "events.log");
    engine.debug.debugMode = debugMode;
    engine.input.skipOn = 1;
    DI(0) = 0;
    // The second instruction sets DI[0] to 1 only if the first consumed its operand completely,
    // which has to hold in both modes.
    const std::vector<std::string> events =
        RunAndReadEvents("DebugMessage \"look; here\"\nDI[0] = 1", 2);
    // Switched off before the checks, since a failed ASSERT leaves the test at once.
    engine.debug.debugMode = false;
    EXPECT_EQ(DI(0), 1);
    std::vector<std::string> shown;
    for (const std::string& event : events) {
      if (event.starts_with("messagebox ") || event.starts_with("clipboard "))
        shown.push_back(event);
    }
    // The clipboard is written before the box opens. Only the debug path ends skipping; outside it
    // the flag stays at 1.
    if (debugMode) {
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_TRUE(shown[0].starts_with("clipboard ")) << shown[0];
      EXPECT_EQ(shown[1], "messagebox DebugMessage | look; here | OK -> OK");
      EXPECT_EQ(engine.input.skipOn.load(), 0);
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(engine.input.skipOn.load(), 1);
    }
  }
}

struct ClipboardCase {
  const char* name;
  const char* extra;
  const char* speaker;
  const char* expected;  // UTF-8
};

class MessageClipboard : public ::testing::TestWithParam<ClipboardCase> {};

// The speaker goes in as code page text and the report comes back the same way, so both are
// converted to compare them in UTF-8.
TEST_P(MessageClipboard, FormsTheReport) {
  const ClipboardCase& c = GetParam();
  EXPECT_EQ(platform::ToUtf8(MessageClipboardText("[Proc=0000]", c.extra,
                                                  platform::FromUtf8(c.speaker), "Hello")),
            c.expected);
}

// An error text gets a line of its own after the process line, and a speaker is put in brackets
// directly before the message. When either is empty its part disappears completely, without a
// blank line or empty brackets.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageClipboard,
    ::testing::Values(
        ClipboardCase{"Plain", "", "", "[Proc=0000]\r\nVoiceNo:   VoiceFile:\r\nHello\r\n"},
        ClipboardCase{"WithName", "", "Ann",
                      "[Proc=0000]\r\nVoiceNo:   VoiceFile:\r\n【Ann】Hello\r\n"},
        ClipboardCase{"WithErrorText", "bad", "",
                      "[Proc=0000]\r\nbad\r\nVoiceNo:   VoiceFile:\r\nHello\r\n"},
        ClipboardCase{"WithBoth", "bad", "Ann",
                      "[Proc=0000]\r\nbad\r\nVoiceNo:   VoiceFile:\r\n【Ann】Hello\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruvo
