/*
 * Binds handlers to script commands and reads the bindings back. An entry of name, handler and
 * optional opcode goes through Family, which resolves it against the shared CommandTable;
 * HandlerOf then finds the handler by opcode and HandlerAt by table position. An entry that cannot
 * be resolved leaves a message in Errors() and no handler. Messages are compared word for word, so
 * rewording one in the registry means changing it here too. Apart from the first test, which looks
 * at the program's own registry, the tests build local ones, so no binding carries over.
 */
#include "script/command_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/commands/command_families.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

using F = CommandFamily;

// The bodies stay empty because the handlers are never called here; two different addresses let a
// test tell which registration won.
void FirstHandler(ScriptVm&) {}
void SecondHandler(ScriptVm&) {}

TEST(CommandRegistry, EveryFamilyRegistersWithoutError) {
  // Comparing with an empty text, rather than testing for emptiness, makes a failure print the
  // registration errors themselves.
  EXPECT_EQ(CommandRegistrationErrors(), "");
  EXPECT_NE(ProgramCommands().HandlerOf(0x0A42), nullptr);  // GOTO
  Engine engine;
  EXPECT_EQ(ScriptVm(engine).commands, &ProgramCommands()) << "a VM dispatches through it";
}

TEST(CommandRegistry, HandlersAreFoundByOpcodeAndPosition) {
  CommandRegistry r;
  r.Family(F::FlowControl, {{"GOTO", FirstHandler}});
  EXPECT_EQ(r.HandlerOf(0x0A42), &FirstHandler);
  // HandlerAt takes a table position, not an opcode, so CommandIndex has to convert first.
  EXPECT_EQ(r.HandlerAt(CommandIndex(0x0A42)), &FirstHandler);
  // 0x0A43 is a command of the table that was given no handler here; it answers null just as an
  // opcode without a command does.
  EXPECT_EQ(r.HandlerOf(0x0A43), nullptr);
  EXPECT_EQ(r.HandlerOf(0x0003), nullptr);  // no command
  // CommandIndex answers the table size for an unknown opcode, so a position past the end must
  // give null instead of reading beyond the handlers.
  EXPECT_EQ(r.HandlerAt(kCommandCount), nullptr);
  EXPECT_FALSE(r.Replace(0x0003, SecondHandler));
  // Unlike a second Family entry, Replace overwrites an existing handler, and it adds no error.
  ASSERT_TRUE(r.Replace(0x0A42, SecondHandler));
  EXPECT_EQ(r.HandlerOf(0x0A42), &SecondHandler);
  EXPECT_TRUE(r.Errors().empty());
}

struct NameCase {
  F family;
  CommandEntry entry;
  std::uint16_t registered;
};

// A name is looked up among its family's commands by the name scripts use; the opcode picks one of
// a family's forms of a shared name.
TEST(CommandRegistry, NamesPickTheCommandOfTheirFamily) {
  for (const NameCase& c : {
           // The table's own name for 0x0A78 is SetKeyInputJump, which 0x0A12 also bears; matching
           // by source name keeps this case and the next apart.
           NameCase{F::KeyInterrupt, {"InProcJump", FirstHandler}, 0x0A78},
           NameCase{F::KeyInterrupt, {"SetKeyInputJump", FirstHandler}, 0x0A12},
           NameCase{F::Backlog, {"SetKaigyouToFont", FirstHandler}, 0x070F},
           NameCase{F::MessageWindow, {"SetKaigyouToFont", FirstHandler}, 0x0E0E},
           NameCase{F::Display, {"OBJCopyToCGB", FirstHandler, 0x0D04}, 0x0D04},
           NameCase{F::Display, {"OBJCopyToCGB", FirstHandler, 0x0D4C}, 0x0D4C},
           NameCase{F::Core, {"}", FirstHandler}, kOpcodeBlockEnd},
           NameCase{F::Variable, {"[] = [+-*/%&|^] Num", FirstHandler}, kOpcodeAssignExpression},
       }) {
    CommandRegistry r;
    r.Family(c.family, {c.entry});
    EXPECT_TRUE(r.Errors().empty()) << c.entry.name;
    for (const CommandInfo& command : CommandTable()) {
      // Walking the whole table also catches a handler that lands in a second place: OBJCopyToCGB
      // with 0x0D04 must leave 0x0D4C empty.
      EXPECT_EQ(r.HandlerOf(command.opcode) != nullptr, command.opcode == c.registered)
          << c.entry.name << " at " << command.opcode;
    }
  }
}

struct ErrorCase {
  F family;
  CommandEntry entry;
  const char* error;
};

// Names match by exact case, so "goto" fails although GOTO exists. An opcode does not override the
// name: both must point to the same command.
TEST(CommandRegistry, AnEntryThatNamesNoCommandOfItsFamilyIsAnError) {
  for (const ErrorCase& c : {
           ErrorCase{F::FlowControl,
                     {"GOTOO", FirstHandler},
                     "FlowControl: \"GOTOO\" names no command of the table"},
           ErrorCase{F::FlowControl,
                     {"goto", FirstHandler},
                     "FlowControl: \"goto\" names no command of the table"},
           ErrorCase{F::FlowControl,
                     {"Disp", FirstHandler},
                     "FlowControl: \"Disp\" is a command of the Display family"},
           ErrorCase{F::Audio,
                     {"SetKaigyouToFont", FirstHandler},
                     "Audio: \"SetKaigyouToFont\" is a command of the Backlog family"},
           ErrorCase{F::Display,
                     {"OBJCopyToCGB", FirstHandler},
                     "Display: \"OBJCopyToCGB\" names 0x0D04 and 0x0D4C; the entry gives the "
                     "opcode of the one it means"},
           ErrorCase{F::Display,
                     {"OBJCopyToCGB", FirstHandler, 0x0D05},
                     "Display: \"OBJCopyToCGB\" is 0x0D04 and 0x0D4C, not 0x0D05"},
           // The trace shows InProcJump as SetKeyInputJump; that name is the other command's.
           ErrorCase{F::KeyInterrupt,
                     {"SetKeyInputJump", FirstHandler, 0x0A78},
                     "KeyInterrupt: \"SetKeyInputJump\" is 0x0A12, not 0x0A78"},
           ErrorCase{F::FlowControl, {"GOTO", nullptr}, "FlowControl: \"GOTO\" has no handler"},
       }) {
    CommandRegistry r;
    r.Family(c.family, {c.entry});
    EXPECT_EQ(r.Errors(), std::vector<std::string>{c.error}) << c.entry.name;
    // A refused entry must bind nothing, not even the command that its name or its opcode would
    // match alone.
    for (const CommandInfo& command : CommandTable()) {
      EXPECT_EQ(r.HandlerOf(command.opcode), nullptr) << c.entry.name << " at " << command.opcode;
    }
  }
}

TEST(CommandRegistry, TheEntriesBesideAFaultyOneAreRegistered) {
  CommandRegistry r;
  // The faulty entry stands in the middle, which shows that the one before it is kept and the one
  // after it is still read.
  r.Family(F::FlowControl,
           {{"Call", FirstHandler}, {"GOTOO", FirstHandler}, {"return", SecondHandler}});
  EXPECT_EQ(r.Errors().size(), 1u);
  EXPECT_EQ(r.HandlerOf(0x0A43), &FirstHandler);
  EXPECT_EQ(r.HandlerOf(0x0A47), &SecondHandler);
}

TEST(CommandRegistry, ACommandRegisteredTwiceKeepsItsFirstHandler) {
  CommandRegistry r;
  r.Family(F::FlowControl, {{"GOTO", FirstHandler}, {"return", FirstHandler}});
  // This repeats GOTO in a separate Family call, while the next line repeats a name within one
  // list; both count as duplicates.
  r.Family(F::FlowControl, {{"GOTO", SecondHandler}});
  r.Family(F::KeyInterrupt, {{"InProcJump", FirstHandler}, {"InProcJump", SecondHandler}});
  EXPECT_EQ(r.Errors(), (std::vector<std::string>{
                            "FlowControl: \"GOTO\" (0x0A42) is registered twice",
                            "KeyInterrupt: \"InProcJump\" (0x0A78) is registered twice",
                        }));
  EXPECT_EQ(r.HandlerOf(0x0A42), &FirstHandler);
  EXPECT_EQ(r.HandlerOf(0x0A78), &FirstHandler);
}

}  // namespace
}  // namespace ruvo
