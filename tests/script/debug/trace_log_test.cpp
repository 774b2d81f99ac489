/*
 * Scripts and direct trace calls run against a game folder with its own debug ini, and the csv
 * logs they leave are compared line by line. An instruction first sets the command text, then
 * appends operands or an offset, and WriteTraceLog turns the result into a numbered line, so the
 * tests that skip the script must keep that order. The cases cover repeat suppression, process
 * filters, rotation, failed copies, buffer limits and two threads writing at once. Settings count
 * only from StartGame on, so each test calls it before it loads or traces anything.
 */
#include "script/debug/trace_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "script/debug/command_trace.h"
#include "script/instruction_cycle.h"
#include "script/script_vm_fixture.h"
#include "shell/debug/debug_game.h"

namespace ruvo {
namespace {

using testing::DebugGame;
using tools::DebugIniEntry;
using Lines = std::vector<std::string>;

constexpr const char* kHeader = "[Proc=0000 Seen0001 -MainProcSeen=0001-]   ";

// A game whose debug ini turns debug mode and the log on; process 0 runs the script it loads.
class TraceLogTest : public testing::ScriptVmFixture {
 protected:
  void StartGame(std::vector<DebugIniEntry> entries) {
    // The two switches go in front of the caller's entries, so a test lists only the settings it
    // is about.
    entries.insert(entries.begin(), {{"Debug", "DebugON", "1"}, {"Debug", "RUVoLog", "1"}});
    game.WriteIni(entries);
    game.Start(*window);
  }
  // The log's lines, each checked to end in CR LF.
  Lines LogLines(int n) const {
    const std::string text = testing::ReadText(game.Log(n));
    Lines lines;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a line without its CR LF";
      // Without this break, npos + 2 would wrap round to 1 and the loop would scan the same text
      // again without end.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  // Gives `process` a frame at the start of the loaded Seen.
  void AddProcess(std::uint16_t process) {
    // The frame only points at the fixture's seen, so LoadScript has to come first: codeOffset is
    // read from the loaded header.
    vm.slots[process].frame = std::make_unique<ScriptFrame>();
    vm.slots[process].frame->seenNo = 1;
    vm.slots[process].frame->seen = &seen;
    vm.slots[process].frame->ip = seen.header.codeOffset;
  }

  DebugGame game{runtime, temp / "game"};
};

TEST_F(TraceLogTest, AnUnlockedGameLogsEachInstructionOnceWithItsOperands) {
  StartGame({});
  DI(3) = 2;
  // DI[2] is overwritten with 5 + 7 = 12 before DI[DI[3]] reads it, so the log shows 12 there and
  // not this 6: operands are logged with their values at the time of execution.
  DI(2) = 6;
  LoadScript(
      "DI[1] = 5\n"
      "DI[1] = 5\n"  // the same line again
      "DI[2] = DI[1] + 7\n"
      "SetStr SI[0], \"こんにちは\"\n"
      "SetStr ST[1], SI[0]\n"
      "DI[0] = DI[DI[3]]\n"
      "DI[9] = 1\n"  // no such cell
      "DI[0] = (1 + 2) * 3\n"
      "loop: raw 0xFFFE u16 0x0A3F, &loop\n");  // a block end that runs itself again
  // Eight instructions lead up to the block end, which then runs four times and still gives one
  // line.
  Run(12);
  const std::string h = kHeader;
  char blockEnd[32];  // the block end's offset from the code's start
  // The block end jumps to itself, so the ip left after the run is also its own offset, the number
  // its log line carries.
  std::snprintf(blockEnd, sizeof blockEnd, "}(while) -%010u- ",
                Frame().ip - seen.header.codeOffset);
  // The error of DI[9] takes number 5 from the same counter as the trace lines and stands before
  // the line of the instruction that caused it.
  EXPECT_EQ(LogLines(1),
            (Lines{
                "0000000000,000," + h + "[] = Num( DI[1]; 5 )",
                "0000000001,000," + h + "Num + Num  = 12( DI[2]; 5; 7 )",
                "0000000002,000," + h + "SetStr( SI[0]; \"こんにちは\" )",
                "0000000003,000," + h + "SetStr( ST[1]; \"こんにちは\" )",
                "0000000004,000," + h + "[] = Num( DI[0]; 12 )",
                "0000000005,000,ErrMessage,変数の範囲外を指定しました　『[] = Num DI[9]』",
                "0000000006,000," + h + "[] = Num( DI[9]; 1 )",
                "0000000007,000," + h + "[] = [+-*/%&|^] Num( DI[0]; 9 )",
                "0000000008,000," + h + blockEnd,
            }));
  EXPECT_FALSE(std::filesystem::exists(game.Log(2)));
}

// The number setting picks one process and overrides that process's output flag: 0 logs process 0
// though its flag is off. With -2 both processes are logged whatever the flags say, with -3
// neither is, and without the setting the flags decide.
TEST_F(TraceLogTest, TheProcessFilterAndRepeatsArePerProcess) {
  const struct {
    std::vector<DebugIniEntry> settings;
    bool logs0;
    bool logs3;
  } cases[] = {
      {{}, true, true},
      {{{"Debug", "RUVoLogProcOutputFlg03", "0"}}, true, false},
      {{{"Debug", "RUVoLogProcOutputFlg00", "0"}}, false, true},
      {{{"Debug", "RUVoLogProcNo", "3"}}, false, true},
      {{{"Debug", "RUVoLogProcNo", "0"}, {"Debug", "RUVoLogProcOutputFlg00", "0"}}, true, false},
      {{{"Debug", "RUVoLogProcNo", "-2"}, {"Debug", "RUVoLogProcOutputFlg03", "0"}}, true, true},
      {{{"Debug", "RUVoLogProcNo", "-3"}}, false, false},
  };
  for (const auto& c : cases) {
    StartGame(c.settings);
    LoadScript("DI[1] = 5\nDI[1] = 5\nDI[2] = 7\nNOP");
    AddProcess(3);
    // The processes alternate, so a line of the other one always stands between two equal lines. A
    // single shared memory of the last line would miss the repeat of DI[1] = 5 and give six lines
    // instead of four.
    for (int pass = 0; pass < 3; ++pass) {
      ExecuteInstruction(vm, 0);
      ExecuteInstruction(vm, 3);
    }
    Lines expected;
    for (const char* command : {"[] = Num( DI[1]; 5 )", "[] = Num( DI[2]; 7 )"}) {
      if (c.logs0)
        expected.push_back(std::string("000,[Proc=0000 Seen0001 -MainProcSeen=0001-]   ") +
                           command);
      if (c.logs3)
        expected.push_back(std::string("003,[Proc=0003 Seen0001 -MainProcSeen=0001-]   ") +
                           command);
    }
    // Numbers are given after the filtering, because a process that is filtered out uses none;
    // each case starts again at 0.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      char number[24];
      std::snprintf(number, sizeof number, "%010zu,", i);
      expected[i] = number + expected[i];
    }
    EXPECT_EQ(LogLines(1), expected) << c.logs0 << c.logs3;
  }
}

TEST_F(TraceLogTest, TheLogRotatesAtItsSizeLimit) {
  StartGame({{"Debug", "RUVoLogFileSize", "100"}});  // a line is 75 bytes
  LoadScript("DI[0] = 1\nDI[0] = 2\nDI[0] = 3\nDI[0] = 4\nDI[0] = 5\nNOP");
  Run(5);
  const std::string h = kHeader;
  EXPECT_EQ(LogLines(2), (Lines{"0000000002,000," + h + "[] = Num( DI[0]; 3 )",
                                "0000000003,000," + h + "[] = Num( DI[0]; 4 )"}));
  EXPECT_EQ(LogLines(1), (Lines{"0000000004,000," + h + "[] = Num( DI[0]; 5 )"}));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(game.DebugFolder()))
    files.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before the comparison, which
  // also shows that no third log is kept.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (Lines{"RUVo_Debug.ini", "RUVo_Log1.csv", "RUVo_Log2.csv"}));
}

TEST_F(TraceLogTest, AFailedCopyKeepsTheFullLogAndEndsLogging) {
  // A directory under the name of the second log makes the copy of the full log fail.
  std::filesystem::create_directories(game.DebugFolder() / "RUVo_Log2.csv");  // cannot be replaced
  for (const char* size : {"0", "-5"}) {  // the built-in limit: no rotation here
    StartGame({{"Debug", "RUVoLogFileSize", size}});
    LoadScript("DI[0] = 1\nDI[0] = 2\nDI[0] = 3\nNOP");
    Run(3);
    EXPECT_EQ(LogLines(1).size(), 3u) << size;
  }
  StartGame({{"Debug", "RUVoLogFileSize", "100"}});
  LoadScript("DI[0] = 1\nDI[0] = 2\nDI[0] = 3\nDI[0] = 4\nNOP");
  Run(4);
  const std::string h = kHeader;
  // The third line needs the rotation that fails. It and the fourth are dropped, while the two
  // lines already written stay in log 1.
  EXPECT_EQ(LogLines(1), (Lines{"0000000000,000," + h + "[] = Num( DI[0]; 1 )",
                                "0000000001,000," + h + "[] = Num( DI[0]; 2 )"}));
  // Two writes come after the failure, yet the list holds a single box: the failure is reported
  // once.
  const std::vector<std::string> boxes = ErrorBoxes();
  EXPECT_EQ(boxes, (Lines{""}));  // one empty box
}

TEST_F(TraceLogTest, AWrongDebugKeyLeavesDebugModeOffAndWritesNoLog) {
  StartGame({{"Debug", "DebugKey", "wrong"}});
  LoadScript("DI[0] = 1\nDI[9] = 1\nNOP");
  Run(2);
  // The wrong key outweighs DebugON and RUVoLog, which StartGame has set to 1. Script errors still
  // reach the user in a box.
  EXPECT_FALSE(engine.debug.debugMode);
  EXPECT_FALSE(std::filesystem::exists(game.Log(1)));
  EXPECT_EQ(ErrorBoxes(),
            (Lines{"変数の範囲外を指定しました　『[] = Num DI[9]』"}));  // no trace header
}

TEST_F(TraceLogTest, AnErrorIsLoggedOnceUntilAnotherOneComes) {
  StartGame({});
  // This trace line stays pending through all the error writes below and comes out only with the
  // last call.
  TraceCommand(engine.debug, "Cmd", 0, 1, 1);
  for (const char* error : {"a", "a", "", "b", "a"}) {
    StoreErrorText(engine.debug.traceLog, error);
    WriteTraceLog(engine.debug.traceLog, engine.mainWindow, true,
                  2);  // the error call writes no trace line
  }
  WriteTraceLog(engine.debug.traceLog, engine.mainWindow, false,
                2);  // nothing stored: the trace line only
  // The second column is the process given to WriteTraceLog, here 2, while Proc= in the header
  // comes from TraceCommand, here 0. The last "a" is logged again because "b" came between.
  EXPECT_EQ(LogLines(1), (Lines{"0000000000,002,ErrMessage,a", "0000000001,002,ErrMessage,b",
                                "0000000002,002,ErrMessage,a",
                                "0000000003,002,[Proc=0000 Seen0001 -MainProcSeen=0001-]   Cmd"}));
}

TEST_F(TraceLogTest, ABlockEndIsLoggedAfterTheNextLineUnlessAnOffsetCame) {
  StartGame({});
  TraceCommand(engine.debug, "DebugIF{", 0, 1, 1);
  // The block end is held back, and the next write puts out two lines: the command, then the block
  // end with its offset 40.
  TraceBlockEnd(engine.debug, "DebugIF{", 40);
  WriteTraceLog(engine.debug.traceLog, engine.mainWindow, false, 0);
  TraceCommand(engine.debug, "Other", 0, 1, 1);
  TraceBlockEnd(engine.debug, "DebugIF{", 50);
  // The offset 60 joins the line of "Other" and discards the waiting block end with its 50.
  TraceOffset(engine.debug, 60);
  WriteTraceLog(engine.debug.traceLog, engine.mainWindow, false, 0);
  const std::string h = kHeader;
  EXPECT_EQ(LogLines(1), (Lines{"0000000000,000," + h + "DebugIF{",
                                "0000000001,000," + h + "}(DebugIF{) -0000000040- ",
                                "0000000002,000," + h + "Other -0000000060- "}));
}

TEST_F(TraceLogTest, TraceBuffersAreCutAtACharacterBoundary) {
  StartGame({});
  const std::string wide = platform::FromUtf8("あいうえお");  // two bytes a character
  TraceCommand(engine.debug, std::string(97, 'c') + wide, 0, 1, 1);
  // The 97 letters and one two-byte character make 99 bytes. A second character would need 101, so
  // it is left out whole and not split.
  EXPECT_EQ(TraceCommandText(), std::string(97, 'c') + wide.substr(0, 2));
  for (int i = 0; i < 400; ++i) AppendTraceArg(engine.debug, "x" + wide);
  const std::string args = TraceArgs();
  // One byte of the buffer is kept for the terminator, and the lower bound leaves room for a
  // character dropped at the cut.
  EXPECT_LE(args.size(), kTraceArgsSize - 1);
  EXPECT_GE(args.size(), kTraceArgsSize - 3);
  EXPECT_EQ(platform::PrefixAtCharBoundary(args, args.size()), args.size());
  TraceBlockEnd(engine.debug, std::string(200, 'b'), 1);
  ASSERT_TRUE(PromoteTraceBlockEnd());
  // The promoted block end obeys the same 99 bytes: two for "}(" and 97 letters, which leaves no
  // room for the closing parenthesis.
  EXPECT_EQ(TraceCommandText(), "}(" + std::string(97, 'b'));
  EXPECT_EQ(TraceArgs(), "");
}

TEST_F(TraceLogTest, TwoThreadsLoggingAtOnceKeepEveryLineWhole) {
  StartGame({{"Debug", "RUVoLogProcNo", "-2"}});
  constexpr int kLines = 500;
  const auto trace = [this](std::uint16_t process) {
    for (int i = 0; i < kLines; ++i) {
      TraceCommand(engine.debug, "Cmd", process, 1, 1);
      // The counter makes each line differ from the process's previous one; equal lines would be
      // suppressed and the total of 1000 would not be reached.
      AppendTraceArg(engine.debug, std::to_string(i));
      WriteTraceLog(engine.debug.traceLog, engine.mainWindow, false, process);
    }
  };
  std::thread other(trace, 5);
  trace(0);
  // The log is read only after the join, when both threads have finished writing.
  other.join();
  const Lines lines = LogLines(1);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(2 * kLines));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%010zu,", i);
    // Gapless numbers in file order show that number and line are written as one step, and the
    // closing parenthesis that the operand made it into the line.
    EXPECT_TRUE(lines[i].starts_with(number)) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(" )")) << lines[i];
  }
}

}  // namespace
}  // namespace ruvo
