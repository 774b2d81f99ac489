// The commands of the table that have no handler yet, as a list: building a command takes its line
// out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "script/command_registry.h"
#include "script/command_table.h"
#include "script/commands/command_families.h"

namespace ruvo {
namespace {

using F = CommandFamily;

// The commands without a handler, by family in the order of CommandFamily, each under the name
// scripts use (with its opcode where its family holds the name more than once).
std::string CommandsWithoutHandler(const CommandRegistry& r) {
  const std::span<const CommandInfo> table = CommandTable();
  std::string text;
  for (int f = 0; f <= static_cast<int>(F::Core); ++f) {
    const auto family = static_cast<F>(f);
    std::string names;
    for (const CommandInfo& command : table) {
      if (command.family != family || r.HandlerOf(command.opcode) != nullptr) continue;
      names += "  " + std::string(command.SourceName());
      const auto sameName = [&](const CommandInfo& other) {
        return other.family == family && other.SourceName() == command.SourceName();
      };
      if (std::count_if(table.begin(), table.end(), sameName) > 1) {
        char opcode[8];
        std::snprintf(opcode, sizeof opcode, " 0x%04X", static_cast<unsigned>(command.opcode));
        names += opcode;
      }
      names += "\n";
    }
    if (!names.empty()) text += std::string(CommandFamilyName(family)) + "\n" + names;
  }
  return text;
}

// What is not built yet. A command that gets its handler leaves this list (and README's "What it
// does not do yet" says the same in words).
constexpr std::string_view kNotBuilt = R"(
Shell
  DebugMessage
  GetSysModeNo
  OpenUrlFiles
  OpenTextFiles
  OpenFoloder
GlobalSave
  GlobalSave
  GlobalLoad
LocalSave
  LocalSaveCreate
  LocalSave
  LocalLoad
  LocalSaveEx
SaveQuery
  SetSaveComment
  GetSaveComment
  GetSaveTime
  GetSaveCG
  GetSaveHeadAll
  SaveFileChk
  GetSaveBuffCG
  GetSaveTextNameOBJ
  GetSaveTextOBJ
Backlog
  StartBakLog
  EndBakLog
  BakLogName
  BakLogText
  BakLogKoe
  BakLogTxtPosX
  BakLogTxtPosY
  BakLogTxtLimitLR
  BakLogNextLine
  BakLogGetTxtPos
  BakLogKazu
  BakLogChk
  BakLogNameChk
  BakLogKoeChk
  BakLogReset
  SetKaigyouToFont
  SetKaigyouToPixel
  D_BakLogShadow
  BakLogONOFF
GameControl
  GameEnd
  SetGameEndCall
  SystemReset
  SystemResetEx
  SetSkip
  SetSkipMode
  SkipStart
  SkipStartSEL
  SkipStop
  SkipReleaseLock
  ObjStock
  SetColorBG
  CheckSkip
  GetScriptNo
  GetGameEndMode
  ChengeSelectCG
  ReLoadChengeCG
  GetChengeSelectCGNo
KeyInterrupt
  SetKeyInput
  SetKeyInputCallLabel
  SetKeyInputCall
  SetKeyInputJumpLabel
  SetKeyInputJump
  InsKeySelect
  KeyInputPush
  KeyInputPop
  ReleaseKeyInputStack
  ReleaseKeyInputAll
  InProcCallLabel
  InProcCall
  InProcJumpLabel
  InProcJump
  LoadInsCallLock
Button
  SetButtonOrgData
  SetButtonRect
  SetButtonOBJ
  SetButtonChain
  ReleaseButtonChain
  SelectButton
  ReleaseButton
  ReleaseButtonAll
  StopButton
  ButtonPush
  ButtonPop
  ReleaseButtonStack
  SetButtonUpDown
  ButtonInputOneLock
  StopButtonNoReset
  ReleaseButtonNoReset
  ReleaseButtonAllNoReset
Mouse
  MouseOnOff
  MousePos
  SetMouseCursor
  StartAutoMode
  StopAutoMode
  GetKey
  GetMouseWheel
  GetMouseWheelEx
  ResetWheelCount
  GetMouseInputDT
  GetMouseDT
  GetMousePushDT
  ClearMousePushDT
  SetDispFPS
  MouseHide
  MouseCheckBarrage
  MouseCheckBarrageReset
  MouseCheckDistance
  MouseCapture
  MouseCheckMovePoint
  MouseCheckClickCount
  MouseCheckClickCountReset
  AutoModeVoiceWait
  SetTextAllShow
  ClearKeyPushDT
TextObject
  TextOBJ
  TextCGB
  TextOBJEx
  TextCGBEx
  NumOBJ
  NumCGB
ObjectProperty
  ObjPosDest
  ObjPosDestOffset
  ObjPosScr
  ObjPosScrOffset
  ObjSizDest
  ObjSizDestOffset
  ObjSizScr
  ObjSizScrOffset
  ObjSiz
  ObjSizOffset
  ObjRectDest
  ObjRectDestOffset
  ObjRectScr
  ObjRectScrOffset
  ObjRect
  ObjRectOffset
  ObjZoomMode
  ObjAlpha
  ObjColor
  ObjValue
  ObjLight
  ObjSai
  ObjSpin
  GetObjPos
  ObjReColor
  ObjTrans
  ObjTransReSize
ObjectGroup
  CopyOBJ
  MoveOBJ
  ChengeOBJ
  BakToOBJ
  AllShowOBJ
  AllObjPosDestOffset
  AllObjPosScrOffset
  AllObjSizDestOffset
  AllObjSizScrOffset
  AllObjSizOffset
  AllObjRectDestOffset
  AllObjRectScrOffset
  AllObjRectOffset
  AllObjAlpha
  AllObjColor
  AllObjValue
  AllObjLight
  AllObjSai
  AllBakToOBJ
  AllReleaseOBJ
  AllHideReleaseOBJ
Tween
  EFSObjAlpha
  EFSObjColor
  EFSObjRectDest
  EFSObjRectScr
  EFSObjRectDestOffset
  EFSObjRectScrOffset
  EFSObjPosDest
  EFSObjPosScr
  EFSObjPosDestOffset
  EFSObjPosScrOffset
  EFSObjSpin
  EFSObjPosSpinDest
  EFSObjPosSpinScr
  EFASObjColor
  EFASObjRectDestOffset
  EFASObjRectScrOffset
  EFASObjPosDestOffset
  EFASObjPosScrOffset
  EFSObjXspeed
  EFSObjPouse
ProgramEffect
  EffectEnd
  ProgEFON
  ProgEFGroupON
  ProgEFOFF
  ProgEFSetMsk
  ProgEFSetMskPos
  ProgEFSetAlpha
  ProgEFSetMskMove
  ProgEFSetAlphaFade
  ProgEFCount
  ProgEFWait
  AllEFMode
  IsEffect
  IsEffectALL
Shake
  ObjShake
  ObjShakeEx
  Shake
  ShakeBC
  ShakeEx
  ShakeBCEx
LayerSwap
  StopEffectLS
  EffectLS_AniMoveTrans
  EffectLS_Trans
  EffectLS_TransReSize
)";

TEST(CommandsNotBuilt, AreTheCommandsWithoutAHandler) {
  EXPECT_EQ(CommandsWithoutHandler(ProgramCommands()), kNotBuilt.substr(1));
}

}  // namespace
}  // namespace ruvo
