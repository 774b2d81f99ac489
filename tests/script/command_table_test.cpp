/*
 * Looks commands up by opcode and checks the names and signatures that go with them. FindCommand
 * gives the entry or null, while CommandIndex gives its position or the table size, so callers
 * must test for that value before indexing. The sweep over all opcodes ties the two to the table's
 * order.
 */
#include "script/command_table.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

TEST(CommandTable, OpcodesWithoutACommandHaveNoEntry) {
  EXPECT_EQ(FindCommand(0x0003), nullptr);
  EXPECT_EQ(FindCommand(0x0A06), nullptr);
  EXPECT_EQ(CommandIndex(0x0003), CommandTable().size());
  ASSERT_NE(FindCommand(0x0E04), nullptr);
  EXPECT_EQ(FindCommand(0x0E04)->name, "R");
  EXPECT_EQ(FindCommand(0xFFFE)->name, "}");
}

// Every opcode finds exactly its own entry, or none.
TEST(CommandTable, EveryOpcodeFindsItsPosition) {
  const std::span<const CommandInfo> table = CommandTable();
  // Position of the next entry expected. It reaches the table size only if the opcodes rise
  // strictly, without duplicates.
  std::size_t next = 0;
  // The counter is wider than an opcode; a 16-bit one would wrap after 0xFFFF and never end the
  // loop.
  for (std::uint32_t opcode = 0; opcode <= 0xFFFF; ++opcode) {
    const bool has = next < table.size() && table[next].opcode == opcode;
    EXPECT_EQ(CommandIndex(static_cast<std::uint16_t>(opcode)), has ? next : table.size())
        << std::hex << opcode;
    if (has) ++next;
  }
  EXPECT_EQ(next, table.size());
}

TEST(CommandTable, InProcJumpIsTracedUnderAnotherName) {
  const CommandInfo* command = FindCommand(0x0A78);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->name, "SetKeyInputJump");
  EXPECT_EQ(command->SourceName(), "InProcJump");
  EXPECT_EQ(FindCommand(0x0A12)->SourceName(), "SetKeyInputJump");
}

TEST(CommandTable, SignatureLanguage) {
  for (const char* valid : {"", "i", "Ss[a]", "hI[s]", "mnt", "i[iii]", "124", "cb"}) {
    EXPECT_TRUE(IsValidSignature(valid)) << valid;
  }
  for (const char* invalid : {"?", "x", "[]", "[i", "i]", "[i]i", "[i][s]", "[[i]]"}) {
    EXPECT_FALSE(IsValidSignature(invalid)) << invalid;
  }
  EXPECT_FALSE(IsKnownSignature("?"));
  EXPECT_TRUE(IsKnownSignature(""));
}

}  // namespace
}  // namespace ruvo
