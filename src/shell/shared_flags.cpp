/*
 * Defines the flags shared between threads, and the mailbox in which one pending request waits.
 * Each flag is atomic by itself; nothing ties several of them together.
 */
#include "shell/shared_flags.h"

namespace ruvo {

std::atomic<std::uint8_t> pendingInterrupt{0};
std::atomic<bool> mainDispWaiting{false};
std::atomic<bool> cursorShown{true};
std::atomic<bool> mouseCaptured{false};
std::atomic<bool> skipForbidden{false};
std::atomic<std::uint8_t> msgWndMode{1};
std::atomic<std::uint8_t> msgWndState{0};
std::atomic<bool> namePlateShown{true};
std::atomic<bool> nameActive{false};
std::atomic<std::int32_t> shownChoiceCount{0};
std::atomic<bool> skipReadOnly{false};
std::atomic<bool> loadInputLock{false};
std::atomic<std::int32_t> saveLoadLockCount{0};

bool CloseRequestPending() { return IsCloseRequest(pendingInterrupt.load()); }

bool RaiseInterrupt(std::uint8_t request) {
  std::uint8_t pending = pendingInterrupt.load();
  // A failed exchange reloads `pending`, so a close request stored meanwhile is still seen: with
  // 254 pending, 253 is refused.
  do {
    if (IsCloseRequest(pending)) return false;
  } while (!pendingInterrupt.compare_exchange_weak(pending, request));
  return true;
}

// The mailbox, the DispWait flag and both load locks are left as they are.
void SetStartValues() {
  cursorShown = true;
  mouseCaptured = false;
  skipForbidden = false;
  msgWndMode = 1;
  msgWndState = 0;
  namePlateShown = true;
  nameActive = false;
  shownChoiceCount = 0;
  skipReadOnly = false;
}

}  // namespace ruvo
