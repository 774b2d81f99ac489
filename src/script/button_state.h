// The script buttons: screen regions (the visible pixels of a display object, or a rectangle) with
// the scripts they run when the pointer or the keyboard cursor enters or leaves them and when they
// are clicked. The button thread finds the button under the pointer (or steps along the keyboard
// chain) and publishes it as `hoveredButton`; the interpreter runs the scripts. The records are
// kept in their stored layout (local saves keep them raw).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/window.h"
#include "script/stored_record.h"
#include "script/system_config.h"

namespace ruvo {

constexpr std::int32_t kNoHitTestPosition = 0x7FFF;
constexpr std::int32_t kNoButton = -1;
constexpr std::int32_t kNoScript = -1;

// `ButtonRecord::state`.
constexpr std::uint8_t kButtonFree = 0;
constexpr std::uint8_t kLayerButton = 1;
constexpr std::uint8_t kRectButton = 2;

// A script a button runs: a label in a Seen, or none (`seen` -1).
struct ButtonScriptRef {
  std::int32_t seen = kNoScript;
  char label[kNameFieldSize] = {};
};

struct ButtonRecord {
  std::uint16_t ownerProc = 0;  // the process that set it; only it runs the click script
  std::uint8_t state = kButtonFree;
  std::uint16_t hoverProc = 0;   // 1..255: runs the enter and leave scripts
  std::uint16_t layer = 0;       // the display object of a layer button
  platform::Rect rect;           // a rectangle button, game coordinates, right and bottom outside
  std::uint8_t clickIsCall = 0;  // 1: the click script is called, else jumped to
  ButtonScriptRef click;
  ButtonScriptRef enter;
  ButtonScriptRef leave;
  std::int32_t userValue = 0;  // handed to the hover process as its procOrgData
};

constexpr std::size_t kButtonRecordStoredSize = 824;
inline constexpr FieldSpec kButtonRecordFields[] = {
    RUVO_STORED_FIELD(ButtonRecord, ownerProc, 0),
    RUVO_STORED_FIELD(ButtonRecord, state, 2),
    RUVO_STORED_FIELD(ButtonRecord, hoverProc, 4),
    RUVO_STORED_FIELD(ButtonRecord, layer, 6),
    RUVO_STORED_FIELD(ButtonRecord, rect.left, 8),
    RUVO_STORED_FIELD(ButtonRecord, rect.top, 12),
    RUVO_STORED_FIELD(ButtonRecord, rect.right, 16),
    RUVO_STORED_FIELD(ButtonRecord, rect.bottom, 20),
    RUVO_STORED_FIELD(ButtonRecord, clickIsCall, 24),
    RUVO_STORED_FIELD(ButtonRecord, click.seen, 28),
    RUVO_STORED_FIELD(ButtonRecord, click.label, 32),
    RUVO_STORED_FIELD(ButtonRecord, enter.seen, 292),
    RUVO_STORED_FIELD(ButtonRecord, enter.label, 296),
    RUVO_STORED_FIELD(ButtonRecord, leave.seen, 556),
    RUVO_STORED_FIELD(ButtonRecord, leave.label, 560),
    RUVO_STORED_FIELD(ButtonRecord, userValue, 820),
};
static_assert(LayoutIsSound<kButtonRecordStoredSize, ButtonRecord>(kButtonRecordFields));

// The button set as the button stack and the local save copy it; the two table references of the
// stored block (offsets 12 and 16) are written as 0.
struct ButtonStateBlock {
  std::uint8_t buttonsStopped = 0;
  std::int32_t buttonActiveCount = 0;  // records in use
  std::int32_t buttonChainCount = 0;
  std::int32_t hoveredButton = kNoButton;
  std::int32_t prevHoveredButton = kNoButton;
  std::int32_t selActiveCount = 0;  // choices in progress (the choices' own count)
};

constexpr std::size_t kButtonStateBlockStoredSize = 32;
inline constexpr FieldSpec kButtonStateBlockFields[] = {
    RUVO_STORED_FIELD(ButtonStateBlock, buttonsStopped, 0),
    RUVO_STORED_FIELD(ButtonStateBlock, buttonActiveCount, 4),
    RUVO_STORED_FIELD(ButtonStateBlock, buttonChainCount, 8),
    RUVO_STORED_FIELD(ButtonStateBlock, hoveredButton, 20),
    RUVO_STORED_FIELD(ButtonStateBlock, prevHoveredButton, 24),
    RUVO_STORED_FIELD(ButtonStateBlock, selActiveCount, 28),
};
static_assert(
    LayoutIsSound<kButtonStateBlockStoredSize, ButtonStateBlock>(kButtonStateBlockFields));

// A whole button set: the records and the keyboard chain (button numbers; entries past
// `buttonChainCount` are 0). Both hold `buttonCount` entries.
struct ButtonSet {
  std::vector<ButtonRecord> table;
  std::vector<std::int32_t> chain;
};

// One pushed set: its block and its arrays.
struct ButtonStackNode {
  ButtonStateBlock block;
  ButtonSet set;
};

// What the button thread's test depends on beside the pointer and the arrow keys; when the
// interpreter finds it changed since the thread's last test, it wakes the thread.
using HitTestGate = std::uint64_t;

struct ButtonState {
  // Guarded by inputLock: the live set. The button thread reads it, the commands and the
  // interpreter change it.
  ButtonSet live;

  // Atomic: the button thread, the input thread, the window procedure, the message window and the
  // interpreter read them without the lock; they are changed under inputLock.
  std::atomic<bool> buttonsStopped{false};
  std::atomic<std::int32_t> buttonActiveCount{0};
  // Entries of the keyboard chain; 0 when no chain is active.
  std::atomic<std::int32_t> buttonChainCount{0};
  // The button under the pointer or the keyboard cursor, and the one the interpreter last acted
  // on; -1 none.
  std::atomic<std::int32_t> hoveredButton{kNoButton};
  std::atomic<std::int32_t> prevHoveredButton{kNoButton};
  // The last hit test found a button under the pointer.
  std::atomic<bool> mouseOverButton{false};
  // Where the last hit test looked; kNoHitTestPosition makes the button thread test again.
  std::atomic<std::int32_t> lastHitTestX{kNoHitTestPosition};
  std::atomic<std::int32_t> lastHitTestY{kNoHitTestPosition};
  // A button has acted on the current press: its release is not passed on as input.
  std::atomic<bool> buttonInputOneLock{false};
  // The voice-repeat button (written by the voice-repeat indicator): tested only while a voice can
  // be repeated.
  std::atomic<std::int32_t> koeRepeatButtonNo{kNoButton};
  std::atomic<bool> koeRepeatAvailable{false};

  // The button thread's sleep: `wakeCount` moves on whenever something it tests may have changed.
  std::mutex wakeMutex;  // guards wakeCount and the sleep on `woken`
  std::condition_variable woken;
  std::uint64_t wakeCount = 0;
  // The gate of the thread's last test (atomic: the interpreter compares it).
  std::atomic<HitTestGate> testedGate{0};
};

// The records of `buttonCount` free buttons (their scripts none) and a chain of as many zeros.
ButtonSet MakeButtonSet(std::uint32_t buttonCount);
// At start-up: the live set made for `buttonCount` buttons, nothing hovered, no chain.
void AllocateButtons(ButtonState& buttons, std::uint32_t buttonCount);

// Wakes the button thread.
void WakeButtonThread(ButtonState& buttons);
// The thread reads the wake count, tests, and sleeps until the count has moved on from what it read
// or `maxMs` have passed.
std::uint64_t ButtonWakeCount(ButtonState& buttons);
void SleepUntilButtonWake(ButtonState& buttons, std::uint64_t seen, std::uint32_t maxMs);
// The next test looks at the pointer again, even where it has not moved; wakes the thread.
void InvalidateHitTest(ButtonState& buttons);

// The chain's entry `index` as a button of the table, or -1 when it names none.
std::int32_t ChainButton(const ButtonState& buttons, std::int32_t index);
// Whether `button` is one of the chain's entries.
bool InButtonChain(const ButtonState& buttons, std::int32_t button);

}  // namespace ruvo
