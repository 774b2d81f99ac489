// Fuzzes the interpreter: the input is the bytecode of Seen 1, behind the header, label table and
// key field of an assembled empty scenario, and process 0 runs it for a bounded number of
// instructions in an engine without a window (a small display scene, every variable array, and a
// paint thread that takes the frames the commits request).
#include "script/script_vm.h"

#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "common/script_assembler.h"
#include "graphics/display_manager.h"
#include "graphics/frame_cycle.h"
#include "script/instruction_cycle.h"
#include "script/scenario_format.h"

namespace {

constexpr int kInstructionBudget = 2000;
constexpr std::uint32_t kCells = 16;

// The bytes before the code of an assembled one-line scenario.
const std::vector<std::uint8_t>& ScenarioPrefix() {
  static const std::vector<std::uint8_t> prefix = [] {
    const ruvo::tools::AssemblyResult assembled =
        ruvo::tools::AssembleScenario("NOP", {.sourceName = "fuzz"});
    const auto header = ruvo::CheckScenarioFile(assembled.file, "");
    if (!header) __builtin_trap();
    return std::vector<std::uint8_t>(assembled.file.begin(),
                                     assembled.file.begin() + header->codeOffset);
  }();
  return prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace ruvo;
  std::vector<std::uint8_t> file = ScenarioPrefix();
  file.insert(file.end(), bytes, bytes + size);
  const auto header = CheckScenarioFile(file, "");
  if (!header) __builtin_trap();  // the prefix holds the header, whatever the code is

  Engine engine;
  engine.presentation.minFrameIntervalMs = 0;
  InitDisplayScene(engine.displayManager, nullptr, 32, 24, {4, 8, 2, 4, 6});
  std::thread painter([&engine] { PaintThread(engine.displayManager); });
  ScriptVm vm(engine);
  vm.variables.Allocate({kCells, kCells, kCells, kCells, kCells, kCells});
  SeenFile& seen = vm.seenFiles.emplace_back();
  seen.seenNo = 1;
  seen.data = std::move(file);
  seen.size = static_cast<std::uint32_t>(seen.data.size());
  seen.header = *header;
  vm.slots[0].frame = std::make_unique<ScriptFrame>();
  vm.slots[0].frame->seenNo = 1;
  vm.slots[0].frame->seen = &seen;
  vm.slots[0].frame->ip = seen.header.codeOffset;
  vm.inputEnabled = 1;
  for (int i = 0; i < kInstructionBudget && !vm.halted && vm.slots[0].frame; ++i) {
    ExecuteInstruction(vm, 0);
  }
  for (std::uint16_t i = 0; i < kProcessCount; ++i) ReleaseProcess(vm, i);
  engine.workers.Stop();
  painter.join();
  return 0;
}
