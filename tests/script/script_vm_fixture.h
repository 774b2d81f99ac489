// A script VM for unit tests: every variable array with a few cells, process 0 on a Seen whose
// bytes the test builds, and a headless window whose event log shows the script error boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/script_vm.h"
#include "script/seen_file.h"
#include "script/variables.h"
#include "shell/runtime.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::testing {

// Operand bytes as the assembler writes them.
class CodeBytes {
 public:
  CodeBytes& U8(std::uint8_t v);
  CodeBytes& U16(std::uint16_t v);
  CodeBytes& U32(std::uint32_t v);
  CodeBytes& Imm(std::int32_t v);                       // kind 0
  CodeBytes& Var(VarArray array, std::uint32_t index);  // kinds 1-3 and 9-11
  CodeBytes& VarAt(VarArray array);        // kinds 5-7 and 13-15; the index operand follows
  CodeBytes& Lit(std::string_view text);   // kind 8
  CodeBytes& Text(std::string_view text);  // scrambled text and its terminator, no tag
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// While it lives, `vm` runs these handlers in place of their commands' own (the rest as it
// dispatched them before).
class StandInCommands {
 public:
  StandInCommands(ScriptVm& vm,
                  std::initializer_list<std::pair<std::uint16_t, CommandHandler>> handlers);
  ~StandInCommands();
  StandInCommands(const StandInCommands&) = delete;
  StandInCommands& operator=(const StandInCommands&) = delete;

 private:
  ScriptVm& vm_;
  const CommandRegistry* previous_;
  CommandRegistry registry_;
};

constexpr std::uint32_t kFixtureCells = 8;
constexpr std::size_t kFixtureSeens = 8;

class ScriptVmFixture : public ::testing::Test {
 protected:
  ScriptVmFixture();
  // The runtime's clocks take their time from `clocks`, which outlives the fixture.
  explicit ScriptVmFixture(ClockSource& clocks);
  ~ScriptVmFixture() override;

  // Process 0 runs `code` from its first byte (the Seen holds nothing else).
  void SetCode(const CodeBytes& code);
  // Assembles `source` as Seen 1 and puts process 0 at its start.
  void LoadScript(std::string_view source);
  // Assembles `source` as a further Seen of the context.
  void AddSeen(std::uint16_t seenNo, std::string_view source);
  // Answers the coming message boxes in this order (the rest get their default answers).
  void AnswerBoxes(std::string_view answers);
  // Runs process 0 for `count` instructions.
  void Run(int count);
  // The file position of an offset into the bytecode.
  std::uint32_t CodeAt(std::uint32_t offset) const { return seen.header.codeOffset + offset; }
  ScriptFrame& Frame() { return *vm.slots[0].frame; }
  std::int32_t& DI(std::size_t i) { return vm.variables.IntCells(VarArray::DI)[i]; }
  void SetSI(std::size_t i, std::string_view text) {
    SetCellText(vm.variables.StrCells(VarArray::SI)[i], text);
  }
  // The texts of the script error boxes shown so far, as UTF-8.
  std::vector<std::string> ErrorBoxes() const;

  static void AssembleSeen(SeenFile& target, std::uint16_t seenNo, std::string_view source);

  TempFolder temp;
  ScopedEnv log;
  ScopedEnv control;
  std::unique_ptr<platform::WindowSystem> window;
  // The shell's runtime, so that the window requests of the commands reach the window.
  Runtime runtime;
  Engine& engine = runtime;
  ScriptVm vm{engine};
  SeenFile& seen;  // the first Seen of the context; room is kept for kFixtureSeens in all
};

}  // namespace ruvo::testing
