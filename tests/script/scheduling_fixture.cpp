#include "script/scheduling_fixture.h"

#include "base/clock.h"
#include "script/operands.h"
#include "script/script_thread.h"

namespace ruvo::testing {
namespace {

constexpr std::uint16_t kOpcodeDisp = 0x0D00;
constexpr std::uint16_t kOpcodeShowObj = 0x0D02;

void MarkDrawingChange(ScriptVm& vm) {
  // Both operands are fetched, though unused, to move the instruction pointer past them.
  FetchInt(vm);
  FetchInt(vm);
  vm.engine.displayManager.frame.drawChangePending = 1;
}

void CommitDrawing(ScriptVm& vm) { vm.engine.displayManager.frame.drawChangePending = 0; }

}  // namespace

SchedulingFixture::SchedulingFixture()
    : drawingCommands(vm, {{kOpcodeShowObj, MarkDrawingChange}, {kOpcodeDisp, CommitDrawing}}) {
  StartClock(engine.mainClock, 1);
}

void SchedulingFixture::Pass(int count) {
  for (int i = 0; i < count; ++i) RunSchedulerPass(vm, PassRole::Script);
}

}  // namespace ruvo::testing
