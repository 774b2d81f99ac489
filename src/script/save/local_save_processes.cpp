// The last blocks of the local save: the frames and call stacks of processes 1 to 255, then process
// 0's call stack (its current frame, the menu's, is not kept). The clocks of the frames are stored
// as their readings and started again on loading.
#include <array>
#include <vector>

#include "script/save/local_save_blocks.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

using FrameImage = std::array<std::uint8_t, kScriptFrameStoredSize>;

// A frame of a call stack kept as raw bytes until Apply, since building the real ScriptFrame needs
// the VM's clock source and script table. The kind comes from the node stored just before the
// frame.
struct StagedFrame {
  FrameImage image{};
  CallKind kind = CallKind::Ordinary;  // of the node that holds it
};

// Indexed by process number. Entry 0 uses only lockedBy and stack, as process 0's current frame is
// not stored. A lockedBy of -1 means that nothing holds the process, so its clocks may run after
// loading.
struct StagedProcess {
  std::int32_t lockedBy = -1;
  bool hasFrame = false;
  FrameImage frame{};
  std::vector<StagedFrame> stack;  // top first
};

// The clock readings go into the frame's saved fields first, because StoreScriptFrame works on the
// frame and the readings must be in it by then. Saving therefore writes to the live frame, which
// is why it is not const.
void WriteFrame(SaveWriter& out, ScriptFrame& frame) {
  frame.savedWaitMs = ReadClock(frame.waitClock);
  frame.savedCountMs = ReadScaledClock(frame.countClock);
  frame.savedCountRate = frame.countClock.Rate();
  FrameImage image{};
  StoreScriptFrame(frame, image);
  out.Bytes(image);
}

// Goes from the back of the vector, the top of the stack, down to index 0, and tells each node
// whether another follows. With three calls the indexes are 2, 1, 0 and the flags true, true,
// false. An empty stack writes nothing, so the caller has to record or rule out that case.
void WriteCallStack(SaveWriter& out, ProcessSlot& slot) {
  for (std::size_t i = slot.callStack.size(); i-- > 0;) {
    std::array<std::uint8_t, kCallStackNodeStoredSize> node{};
    StoreCallStackNode(slot.callStack[i].kind, i > 0, node);
    out.Bytes(node);
    WriteFrame(out, *slot.callStack[i].frame);
  }
}

// No count is stored, so at least one node is read and the loop ends at the first node without a
// follower. A damaged chain that never ends runs out of file and fails there.
bool ReadCallStack(SaveReader& in, std::vector<StagedFrame>& stack) {
  bool more = true;
  while (more && in.Ok()) {
    const auto node = in.Take(kCallStackNodeStoredSize);
    const auto frame = in.Take(kScriptFrameStoredSize);
    if (!in.Ok()) return false;
    const StoredCallStackNode stored = LoadCallStackNode(node.first<kCallStackNodeStoredSize>());
    if (stored.kind != CallKind::Ordinary && stored.kind != CallKind::System) in.Fail();
    StagedFrame& f = stack.emplace_back();
    std::ranges::copy(frame, f.image.begin());
    f.kind = stored.kind;
    more = stored.moreFollow;
  }
  return in.Ok();
}

// Accepts -1 for no lock, or a process number from 0 to kProcessCount - 1.
bool LockedByOk(std::int32_t lockedBy) {
  return lockedBy >= -1 && lockedBy < static_cast<std::int32_t>(kProcessCount);
}

// The script file is found again from the stored number, since a pointer from the saving run would
// mean nothing now.
std::unique_ptr<ScriptFrame> MakeFrame(ScriptVm& vm, const FrameImage& image) {
  auto frame = std::make_unique<ScriptFrame>(vm.engine.clockSource);
  LoadScriptFrame(image, *frame);
  frame->seen = FindSeenFile(vm.seenFiles, frame->seenNo);
  return frame;
}

// The clocks of a restored process, T its current frame: T's stopwatches go on from their readings
// (the wait clock only in a sub-process), the frames below T count from T's wait reading.
void RestoreClocks(ScriptFrame& t, std::vector<CallStackNode>& stack, bool running,
                   bool subProcess) {
  // A locked process gets its readings back, but its clocks stay stopped because running is false.
  if (t.waitRunning) {
    SetClockValue(t.waitClock, t.savedWaitMs);
    if (running && subProcess) StartClock(t.waitClock, 1);
  }
  if (t.countState != kCountStopped) {
    SetScaledClockValue(t.countClock, t.savedWaitMs + t.savedCountMs);
    SetClockRate(t.countClock, t.savedCountRate);
    if (running && t.countState == kCountRunning) StartScaledClock(t.countClock);
  }
  // In process 0, T is itself on the stack and is skipped here, or its clocks would be set twice.
  // With a wait reading of 300 in T and 50 in a lower frame, that frame's wait clock is set to
  // 350; it is not started here.
  for (CallStackNode& node : stack) {
    ScriptFrame& n = *node.frame;
    if (&n == &t) continue;
    if (n.waitRunning) SetClockValue(n.waitClock, t.savedWaitMs + n.savedWaitMs);
    if (n.countState != kCountStopped) {
      SetScaledClockValue(n.countClock, t.savedWaitMs + n.savedCountMs);
      SetClockRate(n.countClock, n.savedCountRate);
      if (running && n.countState == kCountRunning) StartScaledClock(n.countClock);
    }
  }
}

// The staged list is top first, so it is walked backwards to put the top at back(), where
// WriteCallStack expects it.
std::vector<CallStackNode> MakeStack(ScriptVm& vm, const std::vector<StagedFrame>& staged) {
  std::vector<CallStackNode> stack;
  for (std::size_t i = staged.size(); i-- > 0;) {
    stack.push_back({MakeFrame(vm, staged[i].image), staged[i].kind});
  }
  return stack;
}

// The count of live sub-processes is rebuilt from the frames restored. A process stored without a
// frame only gets its lock.
void ApplyProcesses(ScriptVm& vm, std::vector<StagedProcess>& processes) {
  vm.liveSubProcCount = 0;
  for (std::size_t p = 1; p < kProcessCount; ++p) {
    const StagedProcess& s = processes[p];
    ProcessSlot& slot = vm.slots[p];
    slot.lockedBy = s.lockedBy;
    if (!s.hasFrame) continue;
    slot.frame = MakeFrame(vm, s.frame);
    slot.callStack = MakeStack(vm, s.stack);
    ++vm.liveSubProcCount;
    RestoreClocks(*slot.frame, slot.callStack, s.lockedBy == -1, true);
  }
  ProcessSlot& main = vm.slots[0];
  main.lockedBy = processes[0].lockedBy;
  main.callStack = MakeStack(vm, processes[0].stack);
  // The top of process 0's call stack is the frame the menu returns to, so it takes the part of
  // the current frame here.
  if (!main.callStack.empty()) {
    RestoreClocks(*main.callStack.back().frame, main.callStack, main.lockedBy == -1, false);
  }
}

}  // namespace

bool WriteProcessesBlock(ScriptVm& vm, SaveWriter& out) {
  for (std::size_t p = 1; p < kProcessCount; ++p) {
    ProcessSlot& slot = vm.slots[p];
    out.I32(slot.lockedBy);
    out.U8(slot.frame ? 1 : 0);
    // A process without a frame takes five bytes: its lock and a 0.
    if (!slot.frame) continue;
    WriteFrame(out, *slot.frame);
    // This flag stands for the empty stack, which leaves no node to read. Process 0 has no such
    // flag, because its stack must not be empty.
    out.U8(slot.callStack.empty() ? 0 : 1);
    WriteCallStack(out, slot);
  }
  ProcessSlot& main = vm.slots[0];
  out.I32(main.lockedBy);
  // The menu runs as a call: without a caller the game below it cannot be kept.
  if (main.callStack.empty()) return false;
  WriteCallStack(out, main);
  return true;
}

// Entry 0 is filled last, following the file. Flags other than 0 and 1 count as damage, and any
// failure makes Staged return null with the VM unchanged.
std::unique_ptr<StagedBlock> ReadProcessesBlock(ScriptVm&, SaveReader& in) {
  std::vector<StagedProcess> processes(kProcessCount);
  for (std::size_t p = 1; p < kProcessCount && in.Ok(); ++p) {
    StagedProcess& s = processes[p];
    s.lockedBy = in.I32();
    if (!LockedByOk(s.lockedBy)) in.Fail();
    const std::uint8_t hasFrame = in.U8();
    if (hasFrame > 1) in.Fail();
    s.hasFrame = hasFrame == 1;
    if (!s.hasFrame || !in.Ok()) continue;
    const auto frame = in.Take(kScriptFrameStoredSize);
    if (!in.Ok()) break;
    std::ranges::copy(frame, s.frame.begin());
    const std::uint8_t hasStack = in.U8();
    if (hasStack > 1) in.Fail();
    if (hasStack == 1) ReadCallStack(in, s.stack);
  }
  processes[0].lockedBy = in.I32();
  if (!LockedByOk(processes[0].lockedBy)) in.Fail();
  if (in.Ok()) ReadCallStack(in, processes[0].stack);
  return Staged(in, std::move(processes), ApplyProcesses);
}

}  // namespace ruvo
