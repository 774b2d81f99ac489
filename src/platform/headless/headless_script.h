// The headless control file (RUVO_HEADLESS_SCRIPT): the answers to the coming message boxes and the
// player's timed actions. One command a line; a line whose first non-blank character is '#' is a
// comment. docs/testing.md describes the commands.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace ruvo::platform {

enum class PlayerActionKind {
  KeyDown,
  KeyUp,
  Move,
  Click,  // the button goes down (a ButtonUp follows)
  ButtonUp,
  Wheel,
  Capture,
  Menu,
  Close,
  Kill,
  Activate,
  Deactivate,
  Type,    // text: UTF-8, typed into the text box that has the keyboard
  Select,  // value: the entry of the open list box to select
};

struct PlayerAction {
  std::int64_t atMs = 0;
  PlayerActionKind kind = PlayerActionKind::Close;
  int key = 0;  // KeyDown, KeyUp: virtual key; Click, ButtonUp: the button's virtual key (1, 2, 4)
  Point pos{};         // Move, Click: client coordinates
  int value = 0;       // Wheel: notches; Menu: item id; Select: entry
  std::string file{};  // Capture: the PNG file
  std::string text{};  // Type: the text
  bool operator==(const PlayerAction&) const = default;
};

struct HeadlessScript {
  std::deque<MessageBoxAnswer> answers;  // in file order
  std::vector<PlayerAction> actions;     // by time; actions of one time in file order
  std::vector<std::string> errors;       // "line N: ..." for lines that were not understood
};

HeadlessScript ParseHeadlessScript(std::string_view text);

}  // namespace ruvo::platform
