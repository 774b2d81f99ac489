// `system.dat` from a text description, one assignment a line:
//   gameTitle = "A game"            block 1 fields by name
//   fontSlots[0].height = 24        array elements with their index
//   msgwnd[3].frameX = 16           message-window template 3
//   selwnd[0].frameFile[1] = "sel1.cg"
// Integers are decimal or 0x hex, texts are "quoted" (\" and \\ escaped) UTF-8 written in the game
// code page, colours are #RRGGBB, byte fields are comma-separated byte values. Lines starting with
// # are comments. Fields not named are zero.
#pragma once

#include <string_view>

#include "common/tool_run.h"

namespace ruvo::tools {

// Throws ToolError listing every bad line as "file:line: text".
Bytes BuildSystemDat(std::string_view description, std::string_view fileName);

}  // namespace ruvo::tools
