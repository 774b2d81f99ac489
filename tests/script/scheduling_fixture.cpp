#include "script/scheduling_fixture.h"

#include "graphics/display_manager.h"
#include "script/jumps.h"
#include "script/key_interrupts.h"
#include "script/operands.h"
#include "script/process_commands.h"
#include "script/script_thread.h"
#include "shell/clock.h"
#include "shell/global_services.h"
#include "shell/input_state.h"
#include "shell/shared_flags.h"
#include "shell/shutdown.h"

namespace ruvo::testing {
namespace {

constexpr std::uint16_t kOpcodeDisp = 0x0D00;
constexpr std::uint16_t kOpcodeShowObj = 0x0D02;

void MarkDrawingChange(ScriptVm& vm) {
  FetchInt(vm);
  FetchInt(vm);
  drawChangePending = 1;
}

void CommitDrawing(ScriptVm&) { drawChangePending = 0; }

}  // namespace

SchedulingFixture::SchedulingFixture()
    : drawingCommands({{kOpcodeShowObj, MarkDrawingChange}, {kOpcodeDisp, CommitDrawing}}) {
  StartClock(mainClock, 1);
}

SchedulingFixture::~SchedulingFixture() {
  StopClock(mainClock);
  procPriorityCount = 0;
  mainProcWaiting = false;
  mainProcWaitOnce = false;
  mainDispWaiting = false;
  drawChangePending = 0;
  systemCallDepth = 0;
  gameEndMode = 0;
  pendingInterrupt = 0;
  exitMode = 0;
  skipActive = 0;
  loadInputLock = false;
  loadInterruptLock[0] = 0;
  loadInterruptLock[1] = 0;
}

void SchedulingFixture::Pass(int count) {
  for (int i = 0; i < count; ++i) RunSchedulerPass(vm, PassRole::Script);
}

}  // namespace ruvo::testing
