/*
 * Builds script bytecode by hand or through the assembler and runs it on process 0 of a VM that
 * has a headless window. A byte builder appends operands that SetCode copies into the first Seen,
 * while LoadScript and AddSeen fill Seens from assembled source. Run then steps the interpreter,
 * and ErrorBoxes reads back from the window's event log what the script showed. Process 0 points
 * into the VM's Seen list, so that list must not reallocate while a test runs.
 */
#include "script/script_vm_fixture.h"

#include "base/project_keys.h"
#include "common/script_assembler.h"
#include "script/instruction_cycle.h"
#include "support/file_text.h"
#include "support/headless_events.h"

namespace ruvo::testing {

CodeBytes& CodeBytes::U8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

// Low byte first, so 0x1234 becomes 34 12; U32 keeps the same order by writing its low half first.
CodeBytes& CodeBytes::U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }

CodeBytes& CodeBytes::U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }

CodeBytes& CodeBytes::Imm(std::int32_t v) { return U8(0).U32(static_cast<std::uint32_t>(v)); }

// Integer arrays are numbered 0-2 and string arrays 3-5, so adding 1 gives tags 1-3 and adding 6
// gives 9-11.
CodeBytes& CodeBytes::Var(VarArray array, std::uint32_t index) {
  const auto a = static_cast<std::uint8_t>(array);
  return U8(IsStrArray(array) ? a + 6 : a + 1).U32(index);
}

CodeBytes& CodeBytes::VarAt(VarArray array) {
  const auto a = static_cast<std::uint8_t>(array);
  return U8(IsStrArray(array) ? a + 10 : a + 5);
}

CodeBytes& CodeBytes::Lit(std::string_view text) { return U8(8).Text(text); }

// The terminator is a zero byte scrambled like the text: 0 ^ key is the key itself. A NUL inside
// `text` would therefore read as its end.
CodeBytes& CodeBytes::Text(std::string_view text) {
  for (const char c : text) U8(static_cast<std::uint8_t>(c) ^ keys::kStringKey);
  return U8(keys::kStringKey);
}

namespace {

CommandRegistry WithStandIns(
    const CommandRegistry& base,
    std::initializer_list<std::pair<std::uint16_t, CommandHandler>> handlers) {
  CommandRegistry registry = base;
  for (const auto& [opcode, handler] : handlers) EXPECT_TRUE(registry.Replace(opcode, handler));
  return registry;
}

}  // namespace

StandInCommands::StandInCommands(
    ScriptVm& vm, std::initializer_list<std::pair<std::uint16_t, CommandHandler>> handlers)
    : vm_(vm), previous_(vm.commands), registry_(WithStandIns(*vm.commands, handlers)) {
  vm_.commands = &registry_;
}

StandInCommands::~StandInCommands() { vm_.commands = previous_; }

ScriptVmFixture::ScriptVmFixture() : ScriptVmFixture(SystemClockSource()) {}

// The comma expression reserves room before it adds the first Seen. `seen` and the frame's pointer
// stay valid only because later additions fit in that room.
ScriptVmFixture::ScriptVmFixture(ClockSource& clocks)
    : log("RUVO_HEADLESS_LOG", (temp / "events.log").string()),
      control("RUVO_HEADLESS_SCRIPT", nullptr),
      runtime(clocks),
      seen((vm.seenFiles.reserve(kFixtureSeens), vm.seenFiles.emplace_back())) {
  window = platform::CreateWindowSystem();
  engine.mainWindow = window.get();
  vm.variables.Allocate(
      {kFixtureCells, kFixtureCells, kFixtureCells, kFixtureCells, kFixtureCells, kFixtureCells});
  vm.slots[0].frame = std::make_unique<ScriptFrame>();
  vm.commandName = "TestCommand";
  vm.inputEnabled = 1;
}

// The engine only borrows the window, so the pointer is dropped before the members go.
ScriptVmFixture::~ScriptVmFixture() { engine.mainWindow = nullptr; }

void ScriptVmFixture::SetCode(const CodeBytes& code) {
  seen.data.assign(code.bytes().begin(), code.bytes().end());
  seen.size = code.size();
  Frame().seen = &seen;
  Frame().ip = 0;
}

// A failed assertion returns from here alone: `target` keeps its old content and the caller
// carries on.
void ScriptVmFixture::AssembleSeen(SeenFile& target, std::uint16_t seenNo,
                                   std::string_view source) {
  const tools::AssemblyResult assembled = tools::AssembleScenario(source, {.sourceName = "test"});
  ASSERT_TRUE(assembled.Ok()) << assembled.errors.front();
  const std::optional<ScenarioHeader> header = CheckScenarioFile(assembled.file, "");
  ASSERT_TRUE(header.has_value());
  target.seenNo = seenNo;
  target.data = assembled.file;
  target.size = static_cast<std::uint32_t>(target.data.size());
  target.header = *header;
}

void ScriptVmFixture::AddSeen(std::uint16_t seenNo, std::string_view source) {
  // One Seen more than the reserved room would move the list and leave `seen` dangling.
  ASSERT_LT(vm.seenFiles.size(), kFixtureSeens);
  AssembleSeen(vm.seenFiles.emplace_back(), seenNo, source);
}

void ScriptVmFixture::LoadScript(std::string_view source) {
  AssembleSeen(seen, 1, source);
  Frame().seenNo = 1;
  Frame().seen = &seen;
  // `ip` counts from the start of the file, so it begins past the header and tables.
  Frame().ip = seen.header.codeOffset;
}

void ScriptVmFixture::AnswerBoxes(std::string_view answers) {
  std::string text;
  // Each word becomes a line of its own: "a b" gives "answer a" and "answer b". Without a further
  // space `end` is the text's size, which ends the loop.
  for (std::size_t start = 0; start < answers.size();) {
    const std::size_t end = std::min(answers.find(' ', start), answers.size());
    text += "answer " + std::string(answers.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  WriteText(temp / "control.txt", text);
  setenv("RUVO_HEADLESS_SCRIPT", (temp / "control.txt").c_str(), 1);  // `control` restores it
  // The new window is created after the variable is set; the engine holds no pointer while the
  // assignment destroys the old one.
  engine.mainWindow = nullptr;
  window = platform::CreateWindowSystem();
  engine.mainWindow = window.get();
}

void ScriptVmFixture::Run(int count) {
  for (int i = 0; i < count; ++i) ExecuteInstruction(vm, 0);
}

std::vector<std::string> ScriptVmFixture::ErrorBoxes() const {
  std::vector<std::string> texts;
  for (const std::string& event : ReadHeadlessEvents(temp / "events.log")) {
    if (event.rfind("messagebox ", 0) != 0) continue;
    // The text lies between the first and the last separator, so it may contain " | " itself. With
    // a single separator both positions are equal and the line is skipped.
    const std::size_t start = event.find(" | ");
    const std::size_t end = event.rfind(" | ");
    if (start != std::string::npos && end > start)
      texts.push_back(event.substr(start + 3, end - start - 3));
  }
  return texts;
}

}  // namespace ruvo::testing
