/*
 * Runs short scripts on the virtual machine and checks what the variable commands leave behind:
 * integer and string cells, error boxes, the instruction position and the debug trace. Most cases
 * go through RunLine, which loads a script and runs one command of it. Cells keep their values
 * from one RunLine to the next, so the table loops set their inputs again before each case.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crt_random.h"
#include "script/debug/command_trace.h"
#include "script/script_vm_fixture.h"
#include "shell/debug/debug_ini.h"

namespace ruvo {
namespace {

class VariableCommandsTest : public testing::ScriptVmFixture {
 protected:
  // Runs a one-line script; a no-operation after it keeps the Seen from running out.
  void RunLine(std::string_view line) {
    LoadScript(std::string(line) + "\nNOP");
    Run(1);
  }
  // The no-operation takes the last two bytes of the Seen. Standing there means the command
  // consumed its operands exactly, no more and no fewer.
  bool OnTheNoOperation() { return Frame().ip == seen.size - 2; }
  std::string_view SI(std::size_t i) { return CellText(vm.variables.StrCells(VarArray::SI)[i]); }
};

// A sum past the top wraps to INT32_MIN, while the product within a longer expression and
// -2147483648 / -1 stop at INT32_MAX. Division by zero gives 0, so 1 + 1 / 0 is 1. Circle and
// angle results lose their fraction: 100 times the cosine of 45 degrees is 70.7 and is stored as
// 70.
TEST_F(VariableCommandsTest, IntegerCommandsStoreTheirResults) {
  const struct {
    std::string_view line;
    std::int32_t expected;
  } cases[] = {
      {"DI[0] = 42", 42},
      {"DI[0] = DI[1] + 7", 8},
      {"DI[0] = 3 - 10", -7},
      {"DI[0] = 2147483647 + 1", INT32_MIN},
      {"DI[0] = 6 * 7", 42},
      {"DI[0] = 7 / 2", 3},
      {"DI[0] = -7 / 2", -3},
      {"DI[0] = 7 / 0", 0},
      {"DI[0] = -2147483648 / -1", INT32_MAX},
      {"DI[0] = 7 % 3", 1},
      {"DI[0] = 7 % 0", 0},
      {"DI[0] = 12 & 10", 8},
      {"DI[0] = 12 | 10", 14},
      {"DI[0] = 12 ^ 10", 6},
      {"DI[0] = 2 + 3 * 4", 14},
      {"DI[0] = 7 & 3 * 2", 6},
      {"DI[0] = (1 + 2) * DI[1]", 3},
      {"DI[0] = 1 + 1 / 0", 1},
      {"DI[0] = 2147483647 * 4 + 0", INT32_MAX},
      {"RAND DI[0], 4, 4", 4},
      {"CircleX DI[0], 100, 90, 0", 0},
      {"CircleY DI[0], 100, 90, 0", -99},
      {"CircleX DI[0], 100, 450, 1", 70},
      {"Angle DI[0], 0, 0, 0, 10, 0", 89},
      {"Angle DI[0], 0, 0, -10, 0, 0", 179},
      {"Angle DI[0], 0, 0, 0, -10, 0", 270},
      {"mdpL DI[0], 12345, 2", 123},
      {"mdpR DI[0], 12, 2", 1200},
      {"strcmp DI[0], \"abc\", \"abc\"", 0},
      {"strcmp DI[0], \"abc\", \"abd\"", -1},
      {"strcmp DI[0], \"あ\", \"z\"", 1},  // bytes compare unsigned: 0x82 sorts after z
  };
  for (const auto& c : cases) {
    // No case expects -12345, so a command that stores nothing fails its check.
    DI(0) = -12345;
    DI(1) = 1;
    RunLine(c.line);
    EXPECT_EQ(DI(0), c.expected) << c.line;
    EXPECT_TRUE(OnTheNoOperation()) << c.line;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

// The bounds come in falling order, 5 before 1, and both ends must turn up among the 200 draws.
TEST_F(VariableCommandsTest, RandCoversItsRangeInEitherOrder) {
  platform::SeedRandom(7);
  bool seen1 = false, seen5 = false;
  for (int i = 0; i < 200; ++i) {
    RunLine("RAND DI[0], 5, 1");
    ASSERT_GE(DI(0), 1);
    ASSERT_LE(DI(0), 5);
    seen1 |= DI(0) == 1;
    seen5 |= DI(0) == 5;
  }
  EXPECT_TRUE(seen1 && seen5);
  // This range has 4294967296 values, one more than 32 bits can count, so a width computed in 32
  // bits would become 0. Only survival is checked, since every result is in range.
  RunLine("RAND DI[0], -2147483648, 2147483647");
  EXPECT_FALSE(vm.halted);
}

// The cells are filled first, so that a cell the commands miss shows up as 5 or "x".
TEST_F(VariableCommandsTest, InitCommandsClearWholeArrays) {
  for (std::size_t i = 0; i < testing::kFixtureCells; ++i) {
    vm.variables.IntCells(VarArray::DG)[i] = 5;
    SetCellText(vm.variables.StrCells(VarArray::ST)[i], "x");
  }
  LoadScript("InitDG\nInitST\nNOP");
  Run(2);
  for (std::size_t i = 0; i < testing::kFixtureCells; ++i) {
    EXPECT_EQ(vm.variables.IntCells(VarArray::DG)[i], 0);
    EXPECT_EQ(CellText(vm.variables.StrCells(VarArray::ST)[i]), "");
  }
}

// Both ends are included and their order does not matter: DI[5] and DI[2] fill cells 2 to 5.
TEST_F(VariableCommandsTest, HenSetRangeFillsBetweenTheReferencesOrNothing) {
  RunLine("HenSetRange DI[5], DI[2], 9");
  for (std::size_t i = 0; i < testing::kFixtureCells; ++i) {
    EXPECT_EQ(DI(i), i >= 2 && i <= 5 ? 9 : 0) << i;
  }
  RunLine("HenSetRange DI[0], DG[3], 1");    // two arrays
  RunLine("HenSetRange DI[0], DI[200], 1");  // outside the array
  // Cells 0 and 1 lie outside the first fill, so they still hold 0 unless a refused range wrote
  // its 1.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(DI(i), 0);
  const std::vector<std::string> boxes = ErrorBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("HenSetRange DI[200]"), std::string::npos) << boxes[1];
}

// The Z forms write full-width characters of two bytes each, so -105 becomes eight bytes.
TEST_F(VariableCommandsTest, StringCommandsBuildTheirCells) {
  // Two of these make 400 bytes, of which a cell keeps 249.
  const std::string overLong(200, 'w');
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"SetStr SI[0], \"hello\"", "hello"},
      {"SetStrCat SI[0], \"ab\", SI[1]", "abone"},
      {"SetStrCat SI[0], \"" + overLong + "\", \"" + overLong + "\"", std::string(249, 'w')},
      {"SetStrNum SI[0], -105", "-105"},
      {"SetStrNumZ SI[0], -105", "\x81\x7C\x82\x50\x82\x4F\x82\x54"},
      {"StrPrintf SI[0], \"%s has %03d points\", SI[1], DI[4]", "one has 012 points"},
      {"StrPrintf SI[0], \"%-4s|%x\", \"ab\", 255", "ab  |ff"},
      {"StrPrintfZ SI[0], \"A-%d\", 1", "\x82\x60\x81\x7C\x82\x50"},
      {"StrPrintfZ SI[0], \"a%sb\", \"\t\"", "\x82\x81"},  // a tab ends the converted text
      {"StrPrintf SI[0], \"%s%s\", \"" + overLong + "\", \"" + overLong + "\"",
       std::string(249, 'w')},
  };
  for (const auto& c : cases) {
    SetSI(1, "one");
    DI(4) = 12;
    RunLine(c.line);
    EXPECT_EQ(SI(0), c.expected) << c.line;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

// The formatter may already have produced some text when it meets the bad directive, as "1 " for
// "%d %d", yet the cell must keep its old value. The position still moves past the command, and
// each line adds one box.
TEST_F(VariableCommandsTest, FormattedStringWithMismatchedArgumentsIsAnErrorAndChangesNothing) {
  const char* lines[] = {
      "StrPrintf SI[0], \"%s\", DI[1]", "StrPrintf SI[0], \"%d\", \"text\"",
      "StrPrintf SI[0], \"%d %d\", 1",  "StrPrintf SI[0], \"%n\", DI[1]",
      "StrPrintfZ SI[0], \"%f\", 1",
  };
  for (const char* line : lines) {
    SetSI(0, "kept");
    RunLine(line);
    EXPECT_EQ(SI(0), "kept") << line;
    EXPECT_TRUE(OnTheNoOperation()) << line;
  }
  EXPECT_EQ(ErrorBoxes().size(), std::size(lines));
}

TEST_F(VariableCommandsTest, OutOfRangeTargetIsReportedAndCellZeroWritten) {
  RunLine("DI[DI[1]] = 5");  // DI[1] holds 200
  // Until here DI[1] is 0, so the first run writes DI[0] without a box. Now the same line computes
  // index 200 and adds the single box expected below.
  DI(1) = 200;
  RunLine("DI[DI[1]] = 5");
  EXPECT_EQ(DI(0), 5);
  const std::vector<std::string> boxes = ErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("[] = Num DI[200]"), std::string::npos) << boxes[0];
}

TEST_F(VariableCommandsTest, ArithmeticTracesTheStoredResult) {
  engine.debug.debugMode = true;
  RunLine("DI[0] = 6 * 7");
  EXPECT_EQ(TraceCommandText(), "Num * Num  = 42");
  EXPECT_EQ(TraceArgs(), "; DI[0]; 6; 7");
  RunLine("DI[0] = 42");
  EXPECT_EQ(TraceCommandText(), "[] = Num");
  // The bracketed part is computed before the trace is written, so (1 + 2) * 2 appears as the one
  // operand 6.
  RunLine("DI[0] = (1 + 2) * 2");
  EXPECT_EQ(TraceArgs(), "; DI[0]; 6");
  engine.debug.debugMode = false;
}

}  // namespace
}  // namespace ruvo
