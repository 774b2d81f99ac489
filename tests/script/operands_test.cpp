/*
 * Checks how the fetchers decode integers, strings, cell references, labels and text with
 * insertions. A test builds bytes with CodeBytes, installs them with SetCode and calls the
 * fetchers in the order the operands were written, since a fetch leaves ip on the next operand.
 * Two kinds of failure are kept apart: an operand of the wrong type is reported in an error box
 * and skipped, while an undecodable one sets vm.halted. The closing trace test checks the text
 * that fetches add in debug mode.
 */
#include "script/operands.h"

#include <gtest/gtest.h>

#include <string>

#include "script/debug/command_trace.h"
#include "script/script_vm_fixture.h"
#include "shell/debug/debug_ini.h"

namespace ruvo {
namespace {

using testing::CodeBytes;

class OperandsTest : public testing::ScriptVmFixture {};

TEST_F(OperandsTest, FetchIntReadsEveryIntegerKind) {
  // The cells hold distinct values, so a wrong array or index gives a wrong number. In the nested
  // case DI[5] is 3, and DT[3] then yields 303.
  DI(3) = 33;
  DI(5) = 3;
  vm.variables.IntCells(VarArray::DG)[2] = 22;
  vm.variables.IntCells(VarArray::DT)[7] = 77;
  vm.variables.IntCells(VarArray::DT)[3] = 303;
  const struct {
    const char* what;
    CodeBytes code;
    std::int32_t value;
  } cases[] = {
      {"immediate", CodeBytes().Imm(-5), -5},
      {"DI direct", CodeBytes().Var(VarArray::DI, 3), 33},
      {"DG direct", CodeBytes().Var(VarArray::DG, 2), 22},
      {"DT direct", CodeBytes().Var(VarArray::DT, 7), 77},
      {"DI at immediate 3", CodeBytes().VarAt(VarArray::DI).Imm(3), 33},
      {"DI at DI[5]", CodeBytes().VarAt(VarArray::DI).Var(VarArray::DI, 5), 33},
      {"DT at DI at 5", CodeBytes().VarAt(VarArray::DT).VarAt(VarArray::DI).Imm(5), 303},
  };
  for (const auto& c : cases) {
    SetCode(c.code);
    EXPECT_EQ(FetchInt(vm), c.value) << c.what;
    // A nested operand must be consumed together with the operand that gives its index, or the
    // next fetch would start in the middle of it.
    EXPECT_EQ(Frame().ip, c.code.size()) << c.what;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(OperandsTest, ReferenceFetchersUseTheLow16BitsOfADirectIndex) {
  DI(0) = 10;
  DI(3) = 33;
  // 65539 - 65536 = 3. The addresses are compared because equal values would not prove that the
  // reference names the cell itself.
  SetCode(CodeBytes().Var(VarArray::DI, 65539));
  EXPECT_EQ(&FetchIntRef(vm), &DI(3));
  SetCode(CodeBytes().Var(VarArray::SI, 65536 + 6));
  EXPECT_EQ(&FetchStrRef(vm), &vm.variables.StrCells(VarArray::SI)[6]);
  EXPECT_TRUE(ErrorBoxes().empty());
  // FetchInt uses the whole index: cell 65,539 lies outside the array, so cell 0 is read.
  SetCode(CodeBytes().Var(VarArray::DI, 65539));
  EXPECT_EQ(FetchInt(vm), 10);
  ASSERT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_NE(ErrorBoxes()[0].find("TestCommand DI[65539]"), std::string::npos) << ErrorBoxes()[0];
}

TEST_F(OperandsTest, FetchStrReadsLiteralsAndStringCells) {
  SetSI(1, "one");
  SetCellText(vm.variables.StrCells(VarArray::SG)[2], "two");
  const struct {
    const char* what;
    CodeBytes code;
    std::string text;
  } cases[] = {
      {"literal", CodeBytes().Lit("abc"), "abc"},
      {"empty literal", CodeBytes().Lit(""), ""},
      {"SI direct", CodeBytes().Var(VarArray::SI, 1), "one"},
      {"SG at immediate", CodeBytes().VarAt(VarArray::SG).Imm(2), "two"},
      {"literal longer than the buffer", CodeBytes().Lit(std::string(300, 'x')),
       std::string(259, 'x')},
  };
  for (const auto& c : cases) {
    SetCode(c.code);
    StrBuffer buffer;
    FetchStr(vm, buffer);
    EXPECT_EQ(BufferText(buffer), c.text) << c.what;
    // Of the 300-character literal 259 characters are kept, yet ip passes the whole of it, so
    // cutting does not put the following operands out of step.
    EXPECT_EQ(Frame().ip, c.code.size()) << c.what;
  }
}

TEST_F(OperandsTest, FetchIntOrStrTellsTheType) {
  SetSI(0, "s");
  // The four operands lie in one stream and are fetched without resetting ip, so each result also
  // depends on the previous operand having been skipped correctly.
  SetCode(CodeBytes().Var(VarArray::SI, 0).Imm(9).Lit("lit").Var(VarArray::DI, 1));
  DI(1) = 4;
  std::int32_t value = -1;
  StrBuffer buffer;
  EXPECT_EQ(FetchIntOrStr(vm, value, buffer), FetchedType::Str);
  EXPECT_EQ(BufferText(buffer), "s");
  EXPECT_EQ(FetchIntOrStr(vm, value, buffer), FetchedType::Int);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(FetchIntOrStr(vm, value, buffer), FetchedType::Str);
  EXPECT_EQ(BufferText(buffer), "lit");
  EXPECT_EQ(FetchIntOrStr(vm, value, buffer), FetchedType::Int);
  EXPECT_EQ(value, 4);
}

TEST_F(OperandsTest, FetchInsStrRefClassifiesAndSkipsNonVariables) {
  // Index 70000 lies outside the array but causes no error, because the operand is classified and
  // its cell is not read. The number and the literal are no variables; they give None and must
  // still be stepped over for the final SG operand to be found.
  const CodeBytes code = CodeBytes()
                             .Var(VarArray::DT, 70000)
                             .VarAt(VarArray::ST)
                             .Imm(4)
                             .Imm(1)
                             .Lit("xy")
                             .Var(VarArray::SG, 2);
  SetCode(code);
  VarRef ref;
  EXPECT_EQ(FetchInsStrRef(vm, ref), InsStrRefClass::IntVar);
  EXPECT_EQ(ref.array, VarArray::DT);
  EXPECT_EQ(ref.index, 70000u);  // the whole index
  EXPECT_EQ(FetchInsStrRef(vm, ref), InsStrRefClass::StrVar);
  EXPECT_EQ(ref.array, VarArray::ST);
  EXPECT_EQ(ref.index, 4u);
  EXPECT_EQ(FetchInsStrRef(vm, ref), InsStrRefClass::None);
  EXPECT_EQ(FetchInsStrRef(vm, ref), InsStrRefClass::None);
  EXPECT_EQ(FetchInsStrRef(vm, ref), InsStrRefClass::StrVar);
  EXPECT_EQ(Frame().ip, code.size());
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(OperandsTest, HasMoreArgsConsumesOnlyTheEndByte) {
  SetCode(CodeBytes().Imm(1).U8(kArgListEnd));
  EXPECT_TRUE(HasMoreArgs(vm));
  EXPECT_EQ(Frame().ip, 0u);
  FetchInt(vm);
  EXPECT_FALSE(HasMoreArgs(vm));
  // The number takes 5 bytes, a tag and four for the value, and the end byte makes 6. While
  // arguments remain, HasMoreArgs only looks and leaves ip alone.
  EXPECT_EQ(Frame().ip, 6u);
  EXPECT_FALSE(HasMoreArgs(vm));  // past the end of the data the list is over
}

TEST_F(OperandsTest, WrongKindIsAnErrorAndSkippedWhole) {
  DI(0) = 5;
  // Operands of the wrong kind alternate with good ones, so the values 7 and 3 come out right only
  // if the bad operands are skipped in full.
  SetCode(CodeBytes().Lit("text").Imm(7).Var(VarArray::SI, 1).Var(VarArray::DI, 0).Imm(3));
  EXPECT_EQ(FetchInt(vm), 0);  // a string for a number
  EXPECT_EQ(FetchInt(vm), 7);
  // The reference returned on an error must still be writable; DI[0] keeping its 5 shows that the
  // 99 did not land there.
  FetchIntRef(vm) = 99;  // a string cell for an integer reference: the write goes nowhere
  StrBuffer buffer;
  FetchStr(vm, buffer);  // an integer cell for a string
  EXPECT_EQ(BufferText(buffer), "");
  EXPECT_EQ(FetchInt(vm), 3);
  EXPECT_EQ(DI(0), 5);
  EXPECT_EQ(ErrorBoxes().size(), 3u);
  EXPECT_FALSE(vm.halted);
}

TEST_F(OperandsTest, UnknownTagHaltsAndLeavesTheTag) {
  for (const std::uint8_t tag : {4, 12, 16, 0xFF}) {
    // The halt of the previous tag is cleared, otherwise it would satisfy the check for the next
    // one.
    vm.halted = false;
    SetCode(CodeBytes().U8(tag).U32(0));
    EXPECT_EQ(FetchInt(vm), 0);
    EXPECT_TRUE(vm.halted) << int(tag);
    EXPECT_EQ(Frame().ip, 0u);
  }
}

TEST_F(OperandsTest, RunawayNestingHalts) {
  CodeBytes code;
  // Each VarAt takes the following operand as its index, giving 10000 levels. The final number
  // completes the operand, so the depth alone is the reason to halt.
  for (int i = 0; i < 10000; ++i) code.VarAt(VarArray::DI);
  code.Imm(0);
  SetCode(code);
  EXPECT_EQ(FetchInt(vm), 0);
  EXPECT_TRUE(vm.halted);
}

TEST_F(OperandsTest, TruncatedOperandReadsZerosAndRunsPastTheEnd) {
  // After the tag there is one of the four value bytes. It is the lowest one, the missing three
  // count as zero, and ip still advances by the full 5.
  SetCode(CodeBytes().U8(0).U8(0x7F));
  EXPECT_EQ(FetchInt(vm), 0x7F);
  EXPECT_EQ(Frame().ip, 5u);
  EXPECT_GE(Frame().ip, seen.size);
}

TEST_F(OperandsTest, FetchLabelTargetReadsTheLabelTable) {
  // 20-byte header, then one label "a" (scrambled, terminator) and its target 16.
  CodeBytes file;
  for (int i = 0; i < 20; ++i) file.U8(0);
  // The name and its terminator fill offsets 20 and 21 and the target 22 to 25, so the operand
  // starts at 26. Its value 2 counts from the table's start at 20 and leads to the target field at
  // 22.
  file.Text("a").U32(16).U32(2);  // the operand: target field at offset 2 of the table
  SetCode(file);
  Frame().ip = 26;
  EXPECT_EQ(FetchLabelTarget(vm), 16u);
  EXPECT_EQ(Frame().ip, 30u);
  // Offset 1000 points past the data, so there is no target to read and the machine halts.
  SetCode(CodeBytes().U32(1000));
  FetchLabelTarget(vm);
  EXPECT_TRUE(vm.halted);
}

TEST_F(OperandsTest, ExpandCodeTextInsertsSlotStrings) {
  SetSI(2, "xyz");
  // A byte n in the text stands for slot n - 1: 0x01 inserts slot 0, here the text of SI[2], and
  // 0x02 inserts slot 1.
  vm.insStrSlots[0] = {static_cast<std::uint8_t>(InsStrKind::SI), 2};
  vm.insStrSlots[1] = {static_cast<std::uint8_t>(InsStrKind::SI), 3};  // empty
  // The literals are split because a hex escape would swallow a following b, c or e as another
  // digit. After the lead byte 0x82 a 0x01 is the second half of a character and not a
  // placeholder. An insertion must end below capacity - 1: "abxyz" has 5 characters, refused at
  // capacity 6 and accepted at 7. After a refusal the rest of the text is dropped too.
  const struct {
    const char* what;
    std::string text;
    std::size_t capacity;
    std::string expected;
  } cases[] = {
      {"placeholder",
       "A\x01"
       "B",
       260, "AxyzB"},
      {"placeholder first", "\x01!", 260, "xyz!"},
      {"empty insertion",
       "a\x02"
       "b",
       260, "ab"},
      {"0x01 after a lead byte",
       "\x82\x01"
       "c",
       260,
       "\x82\x01"
       "c"},
      {"after a whole double-byte character", "\x82\xA0\x01", 260, "\x82\xA0xyz"},
      {"over-long text is cut", std::string(300, 'q'), 260, std::string(259, 'q')},
      {"an insertion that does not fit stops",
       "abcd\x01"
       "e",
       7, "abcd"},
      {"an insertion reaching capacity - 1 stops", "ab\x01", 6, "ab"},
      {"an insertion that fits", "ab\x01", 7, "abxyz"},
  };
  for (const auto& c : cases) {
    // A 5-byte number follows the text, so code.size() - 5 is where ip has to stop, even when the
    // text was cut.
    const CodeBytes code = CodeBytes().Text(c.text).Imm(1);
    SetCode(code);
    // The filler makes a missing terminator visible, as a zeroed buffer would end the string by
    // itself.
    std::vector<char> buffer(c.capacity, '#');
    const std::size_t length = ExpandCodeText(vm, buffer.data(), c.capacity);
    EXPECT_EQ(std::string(buffer.data(), length), c.expected) << c.what;
    EXPECT_EQ(buffer[length], '\0') << c.what;
    EXPECT_EQ(Frame().ip, code.size() - 5) << c.what;  // on the next operand
  }
}

TEST_F(OperandsTest, ExpandCursorTextAdvancesTheCursorOnly) {
  SetSI(2, "xyz");
  vm.insStrSlots[4] = {static_cast<std::uint8_t>(InsStrKind::SI), 2};
  const CodeBytes data = CodeBytes().U8(0).Text("<\x05>");
  SetCode(CodeBytes().Imm(0));
  // The text starts behind one leading byte, so the cursor begins at 1. It must end behind the
  // terminator, while ip stays where it was.
  std::uint32_t cursor = 1;
  char buffer[260];
  EXPECT_EQ(ExpandCursorText(vm, data.bytes(), cursor, buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string_view(buffer), "<xyz>");
  EXPECT_EQ(cursor, data.size());
  EXPECT_EQ(Frame().ip, 0u);
}

// Debug mode is switched on before the test body runs, so the fetchers add their operands to the
// trace.
class OperandTraceTest : public OperandsTest {
 protected:
  OperandTraceTest() { engine.debug.debugMode = true; }
};

TEST_F(OperandTraceTest, OutermostFetchesAppendTheirText) {
  DI(4) = 12;
  SetSI(1, "s1");
  SetCode(CodeBytes()
              .VarAt(VarArray::DI)
              .Imm(4)
              .Var(VarArray::DG, 65538)
              .VarAt(VarArray::ST)
              .Var(VarArray::DI, 4)
              .Lit("hi")
              .Var(VarArray::SI, 1)
              .Imm(7)
              .Imm(0));
  // The command is entered in the trace first, as the fetches then append their arguments to it.
  TraceCommand(engine.debug, "Cmd", 0, 1, 1);
  std::int32_t value;
  StrBuffer buffer;
  VarRef ref;
  FetchInt(vm);
  FetchIntRef(vm);
  FetchStrRef(vm);
  FetchStr(vm, buffer);
  FetchIntOrStr(vm, value, buffer);
  FetchIntOrStr(vm, value, buffer);
  FetchInsStrRef(vm, ref);
  // The operand that gives an index adds no entry of its own: DI at 4 appears as its value 12, and
  // ST at DI[4] as ST[12]. References show the cell with its 16-bit index, so 65538 becomes DG[2].
  // Strings are quoted, and the number given to FetchInsStrRef is recorded as Err.
  EXPECT_EQ(TraceArgs(), "; 12; DG[2]; ST[12]; \"hi\"; \"s1\"; 7; Err");
}

}  // namespace
}  // namespace ruvo
