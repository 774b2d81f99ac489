// The display commands: the commit (Disp, DispWait), the composition lock, showing objects, and
// reading object properties back into variables.
#include "base/field_text.h"
#include "graphics/effects.h"
#include "graphics/frame_cycle.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// While the display is locked no frame is taken: the commit then does not wait for one, which
// would stop the script for good. The frame is composed once the lock is cleared.
void WaitForCommittedFrame(ScriptVm& vm) {
  if (!vm.engine.displayManager.dispLocked) WaitFrameTaken(vm.engine.displayManager);
}

void Disp(ScriptVm& vm) {
  CommitDisplay(vm.engine.displayManager, vm.pendingDispKind);
  WaitForCommittedFrame(vm);
}

// Commits once, then waits until the process's effects have ended.
void DispWait(ScriptVm& vm) {
  if (vm.engine.displayManager.allEFMode && IsScreenEffectRunning(vm.engine.displayManager)) {
    // Lets the effect workers go on writing while the transition runs.
    ClearFrameFlags(vm.engine.displayManager, frame_flag::kDrawPending);
    WaitForNextPass(vm);
    return;
  }
  ScriptFrame& frame = CurrentFrame(vm);
  const bool mainProc = vm.currentProc == 0;
  if (!frame.dispWaitActive) {
    frame.dispWaitActive = 1;
    CommitDisplay(vm.engine.displayManager, vm.pendingDispKind);
    WaitForCommittedFrame(vm);
  }
  if (ProcEffectCount(vm.engine.displayManager, vm.currentProc) != 0) {
    if (mainProc) vm.engine.sched.mainDispWaiting = true;
    WaitForNextPass(vm);
    return;
  }
  WaitForCommittedFrame(vm);
  frame.dispWaitActive = 0;
  // The flags speak of process 0: another process ending its wait leaves them alone.
  if (mainProc) {
    vm.engine.sched.mainDispWaiting = false;
    vm.engine.sched.mainProcWaiting = false;
  }
}

void DispLock(ScriptVm& vm) { vm.engine.displayManager.dispLocked = FetchInt(vm) != 0 ? 1 : 0; }

void ShowObj(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  const bool show = FetchInt(vm) != 0;
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, n);
    if (!error.empty()) return error;
    DisplayObject& o = vm.engine.displayManager.objArray[n];
    if (HoldsPicture(o.front) || HoldsPicture(o.back)) {
      MarkObjectChanged(vm.engine.displayManager, n);
      o.visibleRequested = show ? 1 : 0;
    }
    return error;
  });
}

// The read-backs look at the back when it holds a picture, else at the front. They change nothing
// and take drawLock only so as not to read a state the paint thread is committing.
template <class Read>
void ReadObject(ScriptVm& vm, std::uint16_t n, Read&& read) {
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, n);
    if (error.empty()) read(vm.engine.displayManager.objArray[n]);
    return error;
  });
}

// The same for the read-backs that report no range error: a number outside the objects reads
// nothing and leaves the variables as they were.
template <class Read>
void ReadObjectQuietly(ScriptVm& vm, std::uint16_t n, Read&& read) {
  CountedLockHold hold(vm.engine.drawLock);
  if (n < vm.engine.displayManager.objCount) read(vm.engine.displayManager.objArray[n]);
}

const ObjState& ReadBackState(const DisplayObject& o) {
  return HoldsPicture(o.back) ? o.back : o.front;
}

void GetShowObj(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  std::int32_t& shown = FetchIntRef(vm);
  ReadObject(vm, n, [&](const DisplayObject& o) {
    const bool pictured = HoldsPicture(o.front) || HoldsPicture(o.back);
    shown = pictured && (o.visibleNow || o.visibleRequested || o.visibleBefore) ? 1 : 0;
  });
}

void GetObjFileName(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  StrCell& name = FetchStrRef(vm);
  ReadObjectQuietly(vm, n, [&](const DisplayObject& o) {
    SetCellText(name, FieldText(ReadBackState(o).fileName));
  });
}

// The name without its extension: up to its last '.', empty when it has none.
void GetObjFileNameEx(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  StrCell& name = FetchStrRef(vm);
  ReadObjectQuietly(vm, n, [&](const DisplayObject& o) {
    const std::string_view file = FieldText(ReadBackState(o).fileName);
    const std::size_t dot = file.rfind('.');
    SetCellText(name, file.substr(0, dot == std::string_view::npos ? 0 : dot));
  });
}

// The logical size of the picture; 0 x 0 without one.
void GetObjSize(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  std::int32_t& width = FetchIntRef(vm);
  std::int32_t& height = FetchIntRef(vm);
  ReadObjectQuietly(vm, n, [&](const DisplayObject& o) {
    const ObjState& s = ReadBackState(o);
    width = HoldsPicture(s) ? s.image->header->width : 0;
    height = HoldsPicture(s) ? s.image->header->height : 0;
  });
}

void GetObjRect(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  std::int32_t& left = FetchIntRef(vm);
  std::int32_t& top = FetchIntRef(vm);
  std::int32_t& right = FetchIntRef(vm);
  std::int32_t& bottom = FetchIntRef(vm);
  ReadObjectQuietly(vm, n, [&](const DisplayObject& o) {
    const platform::Rect& dest = ReadBackState(o).destRect;
    left = dest.left;
    top = dest.top;
    right = dest.right;
    bottom = dest.bottom;
  });
}

}  // namespace

void RegisterDisplayCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Display, {{"Disp", Disp},
                                    {"DispWait", DispWait},
                                    {"ShowOBJ", ShowObj},
                                    {"DISPLock", DispLock},
                                    {"GetObjFileName", GetObjFileName},
                                    {"GetShowOBJ", GetShowObj},
                                    {"GetObjSize", GetObjSize},
                                    {"GetObjFileNameEx", GetObjFileNameEx},
                                    {"GetObjRect", GetObjRect}});
}

}  // namespace ruvo
