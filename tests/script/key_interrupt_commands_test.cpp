// The key-interrupt commands through assembled scripts: the bindings they write, the stack of
// whole tables, and the in-process requests as the common tail takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/virtual_keys.h"
#include "script/engine.h"
#include "script/key_interrupts.h"
#include "script/process_commands.h"
#include "script/scheduling_fixture.h"

namespace ruvo {
namespace {

namespace vk = platform::vk;
using KeyInterruptTest = testing::SchedulingFixture;

constexpr int kEscape = 27;

InterruptKeyTable& Table(Engine& engine) { return engine.input.interruptKeyTable; }

// One command line and the binding expected from it. `key` is the key looked up afterwards, which
// needn't be the one the command names: the out-of-range cases look at the table's last key to see
// that it was left alone.
struct BindingCase {
  const char* name;
  const char* command;
  int key;
  std::uint8_t action;
  std::uint16_t seen;
  const char* label;
};

class Bindings : public KeyInterruptTest, public ::testing::WithParamInterface<BindingCase> {};

// Process 3 binds, so that the owner is the running process and not 0 by chance.
TEST_P(Bindings, AreWrittenForTheBindingProcess) {
  // The endless loop after the command keeps process 3 alive, so the table is read while its
  // binder still exists.
  AddSeen(2, std::string(GetParam().command) + "\nw: GOTO w");
  LoadScript("SubProc 3, 2\nw: GOTO w");
  Pass(3);
  const KeyBinding b = KeyBindingOf(Table(engine), static_cast<std::uint8_t>(GetParam().key));
  EXPECT_EQ(b.action, GetParam().action);
  EXPECT_EQ(b.seen, GetParam().seen);
  EXPECT_EQ(b.label, GetParam().label);
  // The owner is checked for calls and jumps only, since those are the actions that run in a
  // process.
  if (GetParam().action >= KEY_ACTION_CALL) {
    EXPECT_EQ(b.owner, 3);
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

// The action is cut to its low byte and the Seen to its low 16 bits: 0x102 becomes 2, skip, and
// 0x10005 becomes Seen 5. A plain SetKeyInput can't carry a target, so asking it for a call binds
// nothing. Key 145 is accepted and 146 refused, which makes 145 the last entry.
INSTANTIATE_TEST_SUITE_P(
    Table, Bindings,
    ::testing::Values(
        BindingCase{"ToggleOnEsc", "SetKeyInput 27, 3", kEscape, KEY_ACTION_MSGWND, 0, ""},
        BindingCase{"ActionIsItsLowByte", "SetKeyInput 27, 0x102", kEscape, KEY_ACTION_SKIP, 0, ""},
        BindingCase{"NoCallWithoutTarget", "SetKeyInput 27, 10", kEscape, KEY_ACTION_NONE, 0, ""},
        BindingCase{"CallLabel", "SetKeyInputCallLabel 27, 10, \"menu\"", kEscape, KEY_ACTION_CALL,
                    10, "menu"},
        BindingCase{"CallSeenStart", "SetKeyInputCall 112, 4", vk::kF1, KEY_ACTION_CALL, 4, ""},
        BindingCase{"JumpLabel", "SetKeyInputJumpLabel 27, 0x10005, \"title\"", kEscape,
                    KEY_ACTION_JUMP, 5, "title"},
        BindingCase{"JumpSeenStart", "SetKeyInputJump 145, 6", 145, KEY_ACTION_JUMP, 6, ""},
        BindingCase{"KeyPastTheTable", "SetKeyInput 200, 1\nSetKeyInputCall 146, 4", 145,
                    KEY_ACTION_NONE, 0, ""},
        BindingCase{"NegativeKey", "SetKeyInputJumpLabel -1, 4, \"x\"", 145, KEY_ACTION_NONE, 0,
                    ""}),
    testing::CaseName());

TEST_F(KeyInterruptTest, EscCallsTheBoundLabelAndReturnResumesWhereTheProcessWas) {
  LoadScript(
      "SetKeyInputCallLabel 27, 1, \"menu\"\n"
      "loop: DI[0] = DI[0] + 1\n"
      "GOTO loop\n"
      "menu: DI[1] = DI[0]\n"
      "return\n");
  Pass(5);
  // A pending interrupt is the code of the pressed key, which is then looked up in the binding
  // table.
  engine.input.pendingInterrupt = kEscape;
  Pass(1);
  EXPECT_EQ(engine.input.pendingInterrupt, 0);
  ASSERT_EQ(vm.slots[0].callStack.size(), 1u);
  // Read right after the call was taken. The menu copies DI[0] into DI[1], so equal values mean
  // that no turn of the loop came in between.
  const std::int32_t before = DI(0);
  Pass(4);
  EXPECT_EQ(DI(1), before) << "the menu ran before the loop went on";
  EXPECT_TRUE(vm.slots[0].callStack.empty());
  EXPECT_GT(DI(0), before) << "return resumed the loop";
}

// Compares each byte, including owners, Seens and what lies behind a label's end. This holds only
// while the table is plain data that is copied whole.
bool SameTable(const InterruptKeyTable& a, const InterruptKeyTable& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bindings of all kinds, so that a copy that lost owners, Seens or labels shows.
constexpr const char* kMixedBindings =
    "SetKeyInputCallLabel 27, 3, \"menu\"\n"
    "SetKeyInputJump 112, 4\n"
    "SetKeyInput 32, 3\n"
    "SetKeyInput 17, 2\n";

TEST_F(KeyInterruptTest, PushLeavesThePlainBindingsAndPopBringsTheWholeTableBack) {
  LoadScript(std::string(kMixedBindings) +
             "KeyInputPush\n"
             "DI[0] = 1\n"
             "SetKeyInputJumpLabel 27, 9, \"other\"\n"
             "KeyInputPop\n"
             "DI[0] = 2\n"
             "w: GOTO w");
  while (DI(0) == 0 && !vm.halted) Pass();
  // The loop above stops right after DI[0] = 1, between the push and the new Esc binding, so this
  // copy shows what the push alone leaves behind.
  InterruptKeyTable plain = Table(engine);
  EXPECT_EQ(engine.input.keyInputStack.size(), 1u);
  // Copied now because the pop takes this entry off the stack.
  InterruptKeyTable bound = engine.input.keyInputStack.back();
  // After a push only the left button and Enter decide and Control skips; the other keys have no
  // action.
  for (int key = 0; key < platform::kVirtualKeyCount; ++key) {
    const bool decide = key == vk::kLeftButton || key == vk::kEnter;
    const std::uint8_t expected = decide                ? KEY_ACTION_DECIDE
                                  : key == vk::kControl ? KEY_ACTION_SKIP
                                                        : KEY_ACTION_NONE;
    EXPECT_EQ(plain.action[key], expected) << key;
  }
  // The old label is still in the table, but without an action it has no effect.
  EXPECT_EQ(KeyBindingOf(plain, kEscape).label, "menu") << "the push changes only the actions";
  while (DI(0) == 1 && !vm.halted) Pass();
  EXPECT_TRUE(SameTable(Table(engine), bound));
  EXPECT_TRUE(engine.input.keyInputStack.empty());
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(KeyInterruptTest, PopOnAnEmptyStackIsReportedAndChangesNothing) {
  LoadScript(std::string(kMixedBindings) + "KeyInputPop\nDI[0] = 1\nw: GOTO w");
  // Four passes run the four bindings; the next two run the refused pop and the assignment that
  // proves the script went on.
  Pass(4);
  const InterruptKeyTable before = Table(engine);
  Pass(2);
  EXPECT_EQ(DI(0), 1);
  EXPECT_TRUE(SameTable(Table(engine), before));
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{
                "割り込みキー設定スタックにデータが無いのに「KeyInputPop」が実行されました"});
}

// A script that pushes without end would take memory without end: the stack holds a bounded
// number of tables, and every one of them comes back.
TEST_F(KeyInterruptTest, AFullStackRefusesAPushAndPopsBackToTheFirstTable) {
  // F1 is bound to Seen 0, 1, 2 and so on before each push. With DI[0] from 0 to 64 that makes 65
  // pushes: 64 fill the stack and the last is refused with the one box. The second loop counts
  // from 65 down to 1, which is 64 pops, so it empties the stack without a pop too many and ends
  // on the table with Seen 0.
  LoadScript(std::string(kMixedBindings) +
             "while{ DI[0] < 65\n"
             "  SetKeyInputCall 112, DI[0]\n"
             "  KeyInputPush\n"
             "  DI[0] = DI[0] + 1\n"
             "}\n"
             "DI[1] = 1\n"
             "while{ DI[0] > 1\n"
             "  KeyInputPop\n"
             "  DI[0] = DI[0] - 1\n"
             "}\n"
             "DI[1] = 2\n"
             "w: GOTO w");
  while (DI(1) == 0 && !vm.halted) Pass();
  EXPECT_EQ(engine.input.keyInputStack.size(), kKeyInputStackMax);
  ASSERT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_EQ(ErrorBoxes()[0],
            "割り込みキー設定スタックが一杯（64段）のため「KeyInputPush」は実行できません");
  while (DI(1) == 1 && !vm.halted) Pass();
  EXPECT_TRUE(engine.input.keyInputStack.empty());
  const KeyBinding f1 = KeyBindingOf(Table(engine), vk::kF1);
  EXPECT_EQ(f1.action, KEY_ACTION_CALL);
  EXPECT_EQ(f1.seen, 0) << "the table of the first push";
  EXPECT_EQ(KeyBindingOf(Table(engine), kEscape).label, "menu");
  EXPECT_EQ(ErrorBoxes().size(), 1u);
}

TEST_F(KeyInterruptTest, ReleaseAllKeepsThePlainBindingsAndReleaseStackKeepsTheTable) {
  // Esc is bound anew after two pushes. Releasing the stack drops both saved tables without
  // restoring either, so Esc keeps action 3; releasing all then puts the plain actions back.
  LoadScript(std::string(kMixedBindings) +
             "KeyInputPush\nKeyInputPush\nSetKeyInput 27, 3\nReleaseKeyInputStack\n"
             "DI[0] = 1\nReleaseKeyInputAll\nDI[0] = 2\nw: GOTO w");
  while (DI(0) == 0) Pass();
  EXPECT_TRUE(engine.input.keyInputStack.empty());
  EXPECT_EQ(KeyAction(Table(engine), kEscape), KEY_ACTION_MSGWND);
  while (DI(0) == 1) Pass();
  EXPECT_EQ(KeyAction(Table(engine), kEscape), KEY_ACTION_NONE);
  EXPECT_EQ(KeyAction(Table(engine), vk::kSpace), KEY_ACTION_NONE);
  EXPECT_EQ(KeyAction(Table(engine), vk::kEnter), KEY_ACTION_DECIDE);
  EXPECT_EQ(KeyAction(Table(engine), vk::kControl), KEY_ACTION_SKIP);
  // Releasing all, like a push, resets the actions and leaves the labels as they were.
  EXPECT_EQ(KeyBindingOf(Table(engine), kEscape).label, "menu");
}

TEST_F(KeyInterruptTest, InsKeySelectAndLoadInsCallLockHoldTheInterruptsBack) {
  // The loop switches input on when DI[0] reaches 5 and sets the load lock at 20; the menu counts
  // its calls in DI[1].
  LoadScript(
      "SetKeyInputCallLabel 27, 1, \"menu\"\nInsKeySelect 0\n"
      "loop: DI[0] = DI[0] + 1\nif{ DI[0] == 5\nInsKeySelect 1\n}\n"
      "if{ DI[0] == 20\nLoadInsCallLock\n}\nGOTO loop\n"
      "menu: DI[1] = DI[1] + 1\nreturn");
  Pass(2);
  EXPECT_EQ(vm.inputEnabled, 0);
  // Placed while input is off, and placed only once: the request isn't lost but waits, and the
  // menu runs when input returns.
  engine.input.pendingInterrupt = kEscape;
  while (DI(0) < 4) Pass();
  EXPECT_EQ(DI(1), 0) << "input is off";
  while (DI(0) < 6) Pass();
  EXPECT_EQ(vm.inputEnabled, 1);
  Pass(4);
  EXPECT_EQ(DI(1), 1);
  while (DI(0) < 21) Pass();
  EXPECT_EQ(engine.input.loadInterruptLock[0], 1);
  EXPECT_EQ(engine.input.loadInterruptLock[1], 1);
  engine.input.pendingInterrupt = kEscape;
  Pass(6);
  EXPECT_EQ(DI(1), 1) << "a load's lock holds the interrupt back";
  // The key stays pending instead of being dropped.
  EXPECT_EQ(engine.input.pendingInterrupt, kEscape);
}

// Process 2 is not running when process 1 asks twice: the first request waits for it, and the
// second waits for the first.
TEST_F(KeyInterruptTest, ASecondRequestWaitsUntilTheTargetHasTakenTheFirst) {
  // Process 1 runs this. Its first request only stores the call and goes on to DI[0] = 1; the
  // second finds the slot taken and waits there, so DI[0] = 2 isn't reached until process 2 exists
  // and has taken the first.
  AddSeen(2, "InProcCall 2, 4\nDI[0] = 1\nInProcCallLabel 2, 4, \"again\"\nDI[0] = 2\nw: GOTO w");
  AddSeen(3, "w: GOTO w");
  AddSeen(4, "DI[1] = DI[1] + 1\nreturn\nagain: DI[2] = 1\nreturn");
  LoadScript("w: GOTO w");
  StartSubProcess(vm, 1, 2, std::nullopt);
  Pass(6);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(vm.callRequest.pending, 1);
  // Once started, process 2 takes the call to Seen 4, which frees the slot for the call to the
  // label. Each raises a cell of its own, so a lost or doubled request would show.
  StartSubProcess(vm, 2, 3, std::nullopt);
  Pass(8);
  EXPECT_EQ(DI(0), 2);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(2), 1);
  EXPECT_EQ(vm.callRequest.pending, 0);
  EXPECT_TRUE(vm.slots[2].callStack.empty()) << "both calls returned";
}

TEST_F(KeyInterruptTest, AJumpRequestMovesTheTargetAndEndsItsWait) {
  // The wait is far longer than the test, so only the jump can get process 3 past it. DI[0]
  // staying 0 shows that the script didn't simply go on behind the wait.
  AddSeen(2, "WaitNotSkip 100000\nDI[0] = 1\nw: GOTO w\nthere: DI[1] = 1\nv: GOTO v");
  LoadScript("InProcJumpLabel 3, 2, \"there\"\nw: GOTO w");
  StartSubProcess(vm, 3, 2, std::nullopt);
  Pass(4);
  EXPECT_EQ(DI(0), 0);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(vm.slots[3].frame->waitRunning, 0);
  // Unlike a call, a jump leaves nothing to return to.
  EXPECT_TRUE(vm.slots[3].callStack.empty());
}

// A process number outside the table could never take the request, which would then block every
// later one.
TEST_F(KeyInterruptTest, ARequestToNoProcessIsRefused) {
  LoadScript("InProcJump 256, 2\nInProcCall -1, 2\nDI[0] = 1\nw: GOTO w");
  // A refused request doesn't make the caller wait, so both lines are reported and DI[0] is set.
  Pass(4);
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(vm.callRequest.pending, 0);
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"InProcJump(256)：存在しないプロセス番号です",
                                                    "InProcCall(-1)：存在しないプロセス番号です"}));
}

}  // namespace
}  // namespace ruvo
