/*
 * Checks that SkipOperands moves the instruction pointer past the operands a signature string
 * describes, and that it refuses a signature it does not know without moving.
 */
#include "script/operand_skip.h"

#include <gtest/gtest.h>

#include "script/command_table.h"
#include "script_vm_fixture.h"

namespace ruvo {
namespace {

using testing::CodeBytes;

class OperandSkipTest : public testing::ScriptVmFixture {};

// Each layout is followed by a marker word: skipping must land exactly on it.
TEST_F(OperandSkipTest, StepsOverEachLayoutToTheNextInstruction) {
  struct Case {
    std::string_view signature;
    CodeBytes operands;
  };
  // Brackets enclose a group that repeats until kArgListEnd. In "i[is]" the group occurs twice,
  // and in "[i]" the end byte stands alone, so it occurs zero times.
  const Case cases[] = {
      {"", CodeBytes()},
      {"is", CodeBytes().Imm(7).Lit("bg.cg")},
      {"aI", CodeBytes().Lit("x").Var(VarArray::DI, 3)},
      {"mnpt", CodeBytes().U8(0x11).U8(0x11).U32(12).U32(0).Text("page")},
      {"12", CodeBytes().U8(1).U16(2)},
      {"i[is]", CodeBytes().Imm(1).Imm(2).Lit("a").Imm(3).Lit("b").U8(kArgListEnd)},
      {"[i]", CodeBytes().U8(kArgListEnd)},
  };
  for (const Case& c : cases) {
    CodeBytes code = c.operands;
    SetCode(code.U16(0xBEEF));
    ASSERT_TRUE(SkipOperands(vm, c.signature)) << c.signature;
    // The marker was appended to a copy, so c.operands.size() is exactly the marker's offset.
    EXPECT_EQ(Frame().ip, c.operands.size()) << c.signature;
    EXPECT_FALSE(vm.halted) << c.signature;
  }
}

TEST_F(OperandSkipTest, AnUnknownLayoutLeavesTheOperandsInPlace) {
  SetCode(CodeBytes().Imm(7));
  EXPECT_FALSE(SkipOperands(vm, "?"));
  EXPECT_EQ(Frame().ip, 0u);
}

}  // namespace
}  // namespace ruvo
