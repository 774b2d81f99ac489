// The command table: every opcode the interpreter knows, with the name the debug trace shows, the
// family the command belongs to and the layout of its operands. The interpreter dispatches through
// it (command_registry.h holds the handlers) and the assembler encodes through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ruvo {

enum class CommandFamily : std::uint8_t {
  Shell,       // shell and debug commands
  GlobalSave,  // global save file
  LocalSave,   // local save file and snapshot
  SaveQuery,   // save header queries
  Backlog,
  Audio,
  Video,
  DisplayMode,   // windowed / full screen
  GameControl,   // game end, reset and skip
  KeyInterrupt,  // key interrupts and call requests
  Process,       // sub-processes
  Button,
  TextBox,      // text-entry boxes and font dialog
  Mouse,        // mouse commands and auto mode
  FlowControl,  // blocks, calls and jumps
  WaitCounter,  // waits and counters
  Variable,     // variable and string commands
  Display,      // CG buffers and display commands
  ObjectLoad,
  Animation,
  TextObject,  // text and number objects
  ObjectProperty,
  ObjectGroup,  // object copy, move and group commands
  MessageWindow,
  Choice,
  ExtendedChoice,
  Indicator,  // click-wait and voice-repeat indicators
  Tween,
  ProgramEffect,  // program effects and effect queries
  Transition,     // full-screen transitions
  Mask,
  ObjectTransition,
  Shake,
  LayerSwap,
  Core,  // block end and no-operation
};

// Operand signature language: one character per operand, in the order the operands are stored.
//   i  value operand, integer (FetchInt)           s  value operand, string (FetchStr)
//   a  value operand, integer or string            I  integer variable reference (FetchIntRef)
//   S  string variable reference (FetchStrRef)     V  variable reference of any class
//   (FetchInsStrRef) L  label operand: u32 offset of a label's target field inside the label table
//   e  expression                                  c  condition
//   t  message text: scrambled bytes up to the terminator, without a tag
//   b  block target: u32 relative to the code origin
//   k  block kind: u16, the opcode of the block's start
//   m  the two marker bytes 0x11 0x11 of the message commands
//   n  source line number (raw i32)                p  page read-flag index (raw i32)
//   h  choice-point mask index (raw i32)           1 2 4  raw integer field of that many bytes
//   [...]  the group repeats until the byte 0xFF (only as the last item)
// An empty signature means no operands; "?" means the layout is not known yet.
namespace operand {
constexpr char kInt = 'i';
constexpr char kStr = 's';
constexpr char kIntOrStr = 'a';
constexpr char kIntRef = 'I';
constexpr char kStrRef = 'S';
constexpr char kVarRef = 'V';
constexpr char kLabel = 'L';
constexpr char kExpression = 'e';
constexpr char kCondition = 'c';
constexpr char kText = 't';
constexpr char kBlockTarget = 'b';
constexpr char kBlockKind = 'k';
constexpr char kTextMarker = 'm';
constexpr char kSourceLine = 'n';
constexpr char kPageIndex = 'p';
constexpr char kChoiceIndex = 'h';
constexpr char kRaw8 = '1';
constexpr char kRaw16 = '2';
constexpr char kRaw32 = '4';
constexpr char kListBegin = '[';
constexpr char kListEnd = ']';
constexpr char kUnknown = '?';
}  // namespace operand

constexpr std::uint8_t kArgListEnd = 0xFF;
constexpr std::uint8_t kTextMarkerByte = 0x11;

constexpr std::uint16_t kOpcodeDebugIf = 0x0001;
constexpr std::uint16_t kOpcodeGameEnd = 0x0A01;
constexpr std::uint16_t kOpcodeIf = 0x0A3D;
constexpr std::uint16_t kOpcodeElse = 0x0A3E;
constexpr std::uint16_t kOpcodeWhile = 0x0A3F;
constexpr std::uint16_t kOpcodeBreak = 0x0A40;
constexpr std::uint16_t kOpcodeContinue = 0x0A41;
constexpr std::uint16_t kOpcodeAssign = 0x0B07;            // "[] = Num"
constexpr std::uint16_t kOpcodeFirstBinary = 0x0B08;       // "Num + Num" .. "Num ^ Num"
constexpr std::uint16_t kOpcodeAssignExpression = 0x0B10;  // "[] = [+-*/%&|^] Num"
constexpr std::uint16_t kOpcodeBlockEnd = 0xFFFE;
constexpr std::uint16_t kOpcodeNop = 0xFFFF;

struct CommandInfo {
  std::uint16_t opcode;
  std::string_view name;  // as the debug trace shows it
  CommandFamily family;
  std::string_view signature;
  // The command's own name where the trace shows another command's name; scripts use this one.
  std::string_view ownName = {};

  std::string_view SourceName() const { return ownName.empty() ? name : ownName; }
};

// The number of commands of the table, for arrays indexed like CommandTable().
inline constexpr std::size_t kCommandCount = 471;

// Every command, sorted by opcode.
extern const CommandInfo kCommands[kCommandCount];
inline std::span<const CommandInfo> CommandTable() { return kCommands; }
// The entry of an opcode, or nullptr for an opcode without a command (a no-operation).
const CommandInfo* FindCommand(std::uint16_t opcode);

// The positions of the commands by opcode, found in two steps: a row per high byte that some
// command has (row 0, for the other high bytes, is empty), then the low byte. kCommandCount
// stands for no command. The interpreter looks every instruction up here.
inline constexpr std::size_t kOpcodeIndexRows = 13;
struct OpcodeIndex {
  std::array<std::uint8_t, 256> rowOfHighByte{};
  std::array<std::array<std::uint16_t, 256>, kOpcodeIndexRows> rows{};
};
extern const OpcodeIndex kOpcodeIndex;
// Position of the opcode's entry in CommandTable(), or CommandTable().size() when it has none.
inline std::size_t CommandIndex(std::uint16_t opcode) {
  return kOpcodeIndex.rows[kOpcodeIndex.rowOfHighByte[opcode >> 8]][opcode & 0xFF];
}

// The family's name as the code spells it ("FlowControl").
std::string_view CommandFamilyName(CommandFamily family);

// Whether `signature` follows the language above (known layouts only; "?" is not valid here).
constexpr bool IsValidSignature(std::string_view signature) {
  constexpr std::string_view kItems = "isaISVLectbkmnph124";
  bool inList = false;
  bool listClosed = false;
  std::size_t groupSize = 0;
  for (const char c : signature) {
    if (listClosed) return false;  // a list is the last item
    if (c == operand::kListBegin) {
      if (inList) return false;
      inList = true;
      groupSize = 0;
    } else if (c == operand::kListEnd) {
      if (!inList || groupSize == 0) return false;
      inList = false;
      listClosed = true;
    } else if (kItems.find(c) == std::string_view::npos) {
      return false;
    } else {
      ++groupSize;
    }
  }
  return !inList;
}

constexpr bool IsKnownSignature(std::string_view signature) {
  return signature != std::string_view(&operand::kUnknown, 1);
}

}  // namespace ruvo
