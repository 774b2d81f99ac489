/*
 * Holds one row per script command, with its opcode, name, family and operand signature, and turns
 * an opcode into the position of its row. The rows are checked and a two-level index over them is
 * built while the program compiles, so a wrongly ordered table stops the build and nothing has to
 * be initialised at run time. The position is the shared key: the opcode index stores it,
 * FindCommand turns it into a row, and the command registry keeps its handlers in the same order.
 * kCommandCount, one past the last position, stands for no command.
 */
#include "script/command_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace ruvo {
namespace {

using F = CommandFamily;

// Operands of the text-object commands: object, width, height, kinsoku, text colour (3), font
// height, width and weight, shadow x, y and percent, shadow colour (3).
#define RUVO_TEXT_OBJ_PARAMS "iiiiiiiiiiiiiiii"

}  // namespace

// To add a command, put its row where its opcode belongs and raise kCommandCount; a row under a
// new high byte raises kOpcodeIndexRows too. Inserting a row moves the position of each later
// command up by one, so a position is good within one build and must not be saved to a file.
// Adjacent string literals join into one signature; the splits mark groups of operands and have no
// effect. A group in square brackets can repeat, such as the (passes, file) pairs of
// AniMoveListPlay.
constexpr CommandInfo kCommands[kCommandCount] = {
    {0x0001, "DebugIF{", F::Shell, "b"},
    {0x0002, "DebugMessage", F::Shell, "s"},
    {0x0004, "GetSysModeNo", F::Shell, "I"},
    {0x0500, "OpenUrlFiles", F::Shell, "s"},
    {0x0501, "OpenTextFiles", F::Shell, "s"},
    {0x0502, "OpenFoloder", F::Shell, "Iss"},

    {0x0600, "GlobalSave", F::GlobalSave, "s"},
    {0x0601, "GlobalLoad", F::GlobalSave, "sI"},
    {0x0602, "LocalSaveCreate", F::LocalSave, "ii"},
    {0x0603, "LocalSave", F::LocalSave, "s"},
    {0x0604, "LocalLoad", F::LocalSave, "s"},
    {0x0605, "SetSaveComment", F::SaveQuery, "ss"},
    {0x0606, "GetSaveComment", F::SaveQuery, "sS"},
    {0x0607, "GetSaveTime", F::SaveQuery, "sIIIIII"},
    {0x0608, "GetSaveCG", F::SaveQuery, "si"},
    {0x0609, "GetSaveHeadAll", F::SaveQuery, "sSIIIIIIi"},
    {0x060A, "SaveFileChk", F::SaveQuery, "sI"},
    {0x060B, "GetSaveBuffCG", F::SaveQuery, "i"},
    {0x060C, "LocalSaveEx", F::LocalSave, "sIIIIII"},
    {0x060D, "GetSaveTextNameOBJ", F::SaveQuery, "s" RUVO_TEXT_OBJ_PARAMS "s"},
    {0x060E, "GetSaveTextOBJ", F::SaveQuery, "s" RUVO_TEXT_OBJ_PARAMS "s"},

    {0x0700, "StartBakLog", F::Backlog, "iiiiiiiiiiiiiii"},
    {0x0701, "EndBakLog", F::Backlog, ""},
    {0x0702, "BakLogName", F::Backlog, "i"},
    {0x0703, "BakLogText", F::Backlog, "i"},
    {0x0704, "BakLogKoe", F::Backlog, "i"},
    {0x0705, "BakLogTxtPosX", F::Backlog, "i"},
    {0x0706, "BakLogTxtPosY", F::Backlog, "i"},
    {0x0707, "BakLogTxtLimitLR", F::Backlog, "ii"},
    {0x0708, "BakLogNextLine", F::Backlog, ""},
    {0x0709, "BakLogGetTxtPos", F::Backlog, "II"},
    {0x070A, "BakLogKazu", F::Backlog, "I"},
    {0x070B, "BakLogChk", F::Backlog, "iI"},
    {0x070C, "BakLogNameChk", F::Backlog, "iI"},
    {0x070D, "BakLogKoeChk", F::Backlog, "iI"},
    {0x070E, "BakLogReset", F::Backlog, ""},
    {0x070F, "SetKaigyouToFont", F::Backlog, "i"},
    {0x0710, "SetKaigyouToPixel", F::Backlog, "i"},
    {0x0711, "D_BakLogShadow", F::Backlog, "i"},
    {0x0712, "BakLogONOFF", F::Backlog, "i"},

    {0x0800, "AudioPlay", F::Audio, "iiis"},
    {0x0802, "AudioStop", F::Audio, "i"},
    {0x0803, "AudioPlayChk", F::Audio, "iI"},
    {0x0804, "AudioVolume", F::Audio, "ii"},
    {0x0805, "AudioRepeat", F::Audio, "ii"},
    {0x0806, "AudioFadeTime", F::Audio, "ii"},
    {0x0807, "AudioFadeInTime", F::Audio, "ii"},
    {0x0808, "AudioFadeOutTime", F::Audio, "ii"},
    {0x0809, "AudioFadeMode", F::Audio, "ii"},
    {0x080A, "AudioCrossFadeINVolume", F::Audio, "ii"},
    {0x080B, "AudioSetParmBGM", F::Audio, "i"},
    {0x080C, "AudioSetParmSE", F::Audio, "i"},
    {0x080D, "AudioSetParmKOE", F::Audio, "i"},
    {0x080E, "BgmPlay", F::Audio, "s"},
    {0x0810, "BgmStop", F::Audio, ""},
    {0x0811, "KoePlay", F::Audio, "is"},
    {0x0812, "KoeStop", F::Audio, ""},
    {0x0813, "KoeVolume", F::Audio, "ii"},
    {0x0814, "KoeStopR", F::Audio, "i"},
    {0x0815, "AudioWait", F::Audio, "i"},
    {0x0816, "AudioWaitNotSkip", F::Audio, "i"},
    {0x0817, "AudioWaitInput", F::Audio, "i"},
    {0x0818, "AudioWaitInputNotSkip", F::Audio, "i"},
    {0x0819, "AudioVolumeMain", F::Audio, "i"},
    {0x081A, "KoeRepeat", F::Audio, ""},
    {0x081B, "CheckAudioPlay", F::Audio, "iI"},
    {0x081C, "VoiceLinkSet", F::Audio, "i"},
    {0x081D, "VoiceLinkRelease", F::Audio, ""},
    {0x081E, "VoiceLinkSetVolume", F::Audio, "i"},
    {0x081F, "KoePlayTest", F::Audio, "is"},
    {0x0820, "KoeStopTest", F::Audio, ""},

    {0x0900, "PlayVideo", F::Video, "s"},
    {0x0901, "PlayVideoPos", F::Video, "iiiis"},
    {0x0902, "ReleaseVideo", F::Video, ""},
    {0x0903, "VideoWait", F::Video, ""},
    {0x0904, "VideoWaitNotSkip", F::Video, ""},
    {0x0905, "SetVideoVolume", F::Video, "i"},
    {0x0906, "GetVideoPlayMode", F::Video, "I"},

    {0x0A00, "SetDisplay", F::DisplayMode, "i"},
    {0x0A01, "GameEnd", F::GameControl, "i"},
    {0x0A02, "SetGameEndCall", F::GameControl, "i"},
    {0x0A03, "SystemReset", F::GameControl, ""},
    {0x0A04, "SystemResetEx", F::GameControl, ""},
    {0x0A05, "SetSkip", F::GameControl, "i"},
    {0x0A07, "SetSkipMode", F::GameControl, "i"},
    {0x0A08, "SkipStart", F::GameControl, ""},
    {0x0A09, "SkipStartSEL", F::GameControl, ""},
    {0x0A0A, "SkipStop", F::GameControl, ""},
    {0x0A0B, "SkipReleaseLock", F::GameControl, "i"},
    {0x0A0C, "ObjStock", F::GameControl, "iiiiii"},
    {0x0A0D, "SetColorBG", F::GameControl, "iii"},
    {0x0A0E, "SetKeyInput", F::KeyInterrupt, "ii"},
    {0x0A0F, "SetKeyInputCallLabel", F::KeyInterrupt, "iis"},
    {0x0A10, "SetKeyInputCall", F::KeyInterrupt, "ii"},
    {0x0A11, "SetKeyInputJumpLabel", F::KeyInterrupt, "iis"},
    {0x0A12, "SetKeyInputJump", F::KeyInterrupt, "ii"},
    {0x0A13, "InsKeySelect", F::KeyInterrupt, "i"},
    {0x0A14, "KeyInputPush", F::KeyInterrupt, ""},
    {0x0A15, "KeyInputPop", F::KeyInterrupt, ""},
    {0x0A16, "ReleaseKeyInputStack", F::KeyInterrupt, ""},
    {0x0A17, "SubProcLabel", F::Process, "iis"},
    {0x0A18, "SubProc", F::Process, "ii"},
    {0x0A19, "ReleaseProc", F::Process, ""},
    {0x0A1A, "ReleaseProcToNo", F::Process, "i"},
    {0x0A1B, "GetProcOrgData", F::Process, "I"},
    {0x0A1C, "LockProc", F::Process, "ii"},
    {0x0A1D, "ProcPriorityON", F::Process, ""},
    {0x0A1E, "ProcPriorityOFF", F::Process, ""},
    {0x0A1F, "SetButtonOrgData", F::Button, "ii"},
    // n, hover process, left, top, right, bottom, click is call, then Seen and label of the click,
    // enter and leave scripts, user value.
    {0x0A20, "SetButtonRect", F::Button,
     "iiiiiii"
     "isisis"
     "i"},
    // n, hover process, layer, click is call, the same six script operands, user value.
    {0x0A21, "SetButtonOBJ", F::Button,
     "iiii"
     "isisis"
     "i"},
    {0x0A22, "SetButtonChain", F::Button, "[i]"},
    {0x0A23, "ReleaseButtonChain", F::Button, ""},
    {0x0A24, "SelectButton", F::Button, "i"},
    {0x0A25, "ReleaseButton", F::Button, "i"},
    {0x0A26, "ReleaseButtonAll", F::Button, ""},
    {0x0A27, "StopButton", F::Button, "i"},
    {0x0A28, "ButtonPush", F::Button, ""},
    {0x0A29, "ButtonPop", F::Button, ""},
    {0x0A2A, "ReleaseButtonStack", F::Button, ""},
    {0x0A2B, "SetTextBox", F::TextBox, "iiiiiiiS"},
    // slot, rectangle, point size, bold, text colour, background colour, face, target, length.
    {0x0A2C, "SetTextBoxEx", F::TextBox, "iiiiiiiiiiiiisSi"},
    {0x0A2D, "ReleaseTextBox", F::TextBox, "i"},
    {0x0A2E, "SetFontBox", F::TextBox, "iiiiiiS"},
    {0x0A2F, "ReleaseFontBox", F::TextBox, ""},
    {0x0A30, "MouseOnOff", F::Mouse, "i"},
    {0x0A31, "MousePos", F::Mouse, "ii"},
    {0x0A32, "SetMouseCursor", F::Mouse, "s"},
    {0x0A33, "StartAutoMode", F::Mouse, "ii"},
    {0x0A34, "StopAutoMode", F::Mouse, ""},
    {0x0A35, "GetKey", F::Mouse, "iI"},
    {0x0A36, "GetMouseWheel", F::Mouse, "I"},
    {0x0A37, "GetMouseWheelEx", F::Mouse, "III"},
    {0x0A38, "ResetWheelCount", F::Mouse, ""},
    {0x0A39, "GetMouseInputDT", F::Mouse, "III"},
    {0x0A3A, "GetMouseDT", F::Mouse, "III"},
    {0x0A3B, "GetMousePushDT", F::Mouse, "IIIII"},
    {0x0A3C, "ClearMousePushDT", F::Mouse, ""},
    {0x0A3D, "if{", F::FlowControl, "cb"},
    {0x0A3E, "else{", F::FlowControl, "b"},
    {0x0A3F, "while{", F::FlowControl, "cb"},
    {0x0A40, "break", F::FlowControl, "bb"},
    {0x0A41, "continue", F::FlowControl, "b"},
    {0x0A42, "GOTO", F::FlowControl, "L"},
    {0x0A43, "Call", F::FlowControl, "L"},
    {0x0A44, "FarCallLabel", F::FlowControl, "is"},
    {0x0A45, "FarCall", F::FlowControl, "i"},
    {0x0A46, "ReleaseCallStack", F::FlowControl, ""},
    {0x0A47, "return", F::FlowControl, ""},
    {0x0A48, "Jump", F::FlowControl, "i"},
    {0x0A49, "JumpLabel", F::FlowControl, "is"},
    {0x0A4A, "Wait", F::WaitCounter, "i"},
    {0x0A4B, "WaitNotSkip", F::WaitCounter, "i"},
    {0x0A4C, "WaitInput", F::WaitCounter, "i"},
    {0x0A4D, "WaitInputNotSkip", F::WaitCounter, "i"},
    {0x0A4E, "StopInput", F::WaitCounter, ""},
    {0x0A4F, "StopInputNotSkip", F::WaitCounter, ""},
    {0x0A50, "WaitEffect", F::WaitCounter, ""},
    {0x0A51, "Loop", F::WaitCounter, ""},
    {0x0A52, "CountStart", F::WaitCounter, ""},
    {0x0A53, "CountStop", F::WaitCounter, ""},
    {0x0A54, "Count", F::WaitCounter, "i"},
    {0x0A55, "CountNotSkip", F::WaitCounter, "i"},
    {0x0A56, "CountInput", F::WaitCounter, "i"},
    {0x0A57, "CountInputNotSkip", F::WaitCounter, "i"},
    {0x0A58, "GetCountTime", F::WaitCounter, "I"},
    {0x0A59, "SetCountTime", F::WaitCounter, "i"},
    {0x0A5A, "strcmp", F::Variable, "Iss"},
    {0x0A5B, "SetDispFPS", F::Mouse, "i"},
    {0x0A5C, "CountPouse", F::WaitCounter, "i"},
    {0x0A5D, "CountPouseEx", F::WaitCounter, "ii"},
    {0x0A5E, "CountXspeed", F::WaitCounter, "i"},
    {0x0A5F, "CountXspeedEx", F::WaitCounter, "ii"},
    {0x0A60, "GetCountTimeEx", F::WaitCounter, "iI"},
    {0x0A61, "SetCountTimeEx", F::WaitCounter, "ii"},
    {0x0A62, "AllCountStart", F::WaitCounter, ""},
    {0x0A63, "AllCountXspeed", F::WaitCounter, "i"},
    {0x0A64, "AllCountStop", F::WaitCounter, ""},
    {0x0A65, "AllCountPouse", F::WaitCounter, "i"},
    {0x0A66, "GetAllCountTime", F::WaitCounter, "I"},
    {0x0A67, "SetAllCountTime", F::WaitCounter, "i"},
    {0x0A68, "MouseHide", F::Mouse, "i"},
    {0x0A69, "SetButtonUpDown", F::Button, "i"},
    {0x0A6A, "MouseCheckBarrage", F::Mouse, "iiiI"},
    {0x0A6B, "MouseCheckBarrageReset", F::Mouse, ""},
    {0x0A6C, "MouseCheckDistance", F::Mouse, "II"},
    {0x0A6D, "MouseCapture", F::Mouse, "i"},
    {0x0A6E, "MouseCheckMovePoint", F::Mouse, "iiiIIII"},
    {0x0A6F, "MacroPriority_Set", F::Process, ""},
    {0x0A70, "MacroPriority", F::Process, ""},
    {0x0A71, "ReleaseKeyInputAll", F::KeyInterrupt, ""},
    {0x0A72, "MouseCheckClickCount", F::Mouse, "iI"},
    {0x0A73, "MouseCheckClickCountReset", F::Mouse, ""},
    {0x0A74, "AutoModeVoiceWait", F::Mouse, "i"},
    {0x0A75, "InProcCallLabel", F::KeyInterrupt, "iis"},
    {0x0A76, "InProcCall", F::KeyInterrupt, "ii"},
    {0x0A77, "InProcJumpLabel", F::KeyInterrupt, "iis"},
    {0x0A78, "SetKeyInputJump", F::KeyInterrupt, "ii", "InProcJump"},
    {0x0A79, "ButtonInputOneLock", F::Button, ""},
    {0x0A7A, "CheckSkip", F::GameControl, "I"},
    {0x0A7B, "GetScriptNo", F::GameControl, "I"},
    {0x0A7C, "D_WaitEffectInput", F::WaitCounter, ""},
    {0x0A7D, "D_WaitEffectInputNotSkip", F::WaitCounter, ""},
    {0x0A7E, "SetTextAllShow", F::Mouse, ""},
    {0x0A7F, "LoadInsCallLock", F::KeyInterrupt, ""},
    {0x0A80, "LoadToReturn", F::FlowControl, ""},
    {0x0A81, "GetGameEndMode", F::GameControl, "I"},
    {0x0A82, "ClearKeyPushDT", F::Mouse, ""},
    {0x0A83, "StopButtonNoReset", F::Button, "i"},
    {0x0A84, "ReleaseButtonNoReset", F::Button, "i"},
    {0x0A85, "ReleaseButtonAllNoReset", F::Button, ""},
    {0x0A86, "ChengeSelectCG", F::GameControl, "ii"},
    {0x0A87, "ReLoadChengeCG", F::GameControl, ""},
    {0x0A88, "GetChengeSelectCGNo", F::GameControl, "iI"},

    {0x0B00, "InitDI", F::Variable, ""},
    {0x0B01, "InitDG", F::Variable, ""},
    {0x0B02, "InitDT", F::Variable, ""},
    {0x0B03, "InitSI", F::Variable, ""},
    {0x0B04, "InitSG", F::Variable, ""},
    {0x0B05, "InitST", F::Variable, ""},
    {0x0B06, "HenSetRange", F::Variable, "IIi"},
    {0x0B07, "[] = Num", F::Variable, "Ii"},
    {0x0B08, "Num + Num", F::Variable, "Iii"},
    {0x0B09, "Num - Num", F::Variable, "Iii"},
    {0x0B0A, "Num * Num", F::Variable, "Iii"},
    {0x0B0B, "Num / Num", F::Variable, "Iii"},
    {0x0B0C, "Num % Num", F::Variable, "Iii"},
    {0x0B0D, "Num & Num", F::Variable, "Iii"},
    {0x0B0E, "Num | Num", F::Variable, "Iii"},
    {0x0B0F, "Num ^ Num", F::Variable, "Iii"},
    {0x0B10, "[] = [+-*/%&|^] Num", F::Variable, "Ie"},
    {0x0B11, "RAND", F::Variable, "Iii"},
    {0x0B12, "CircleX", F::Variable, "Iiii"},
    {0x0B13, "CircleY", F::Variable, "Iiii"},
    {0x0B14, "Angle", F::Variable, "Iiiiii"},
    {0x0B15, "mdpL", F::Variable, "Iii"},
    {0x0B16, "mdpR", F::Variable, "Iii"},
    {0x0B17, "SetStr", F::Variable, "Ss"},
    {0x0B18, "SetStrCat", F::Variable, "Sss"},
    {0x0B19, "SetStrNum", F::Variable, "Si"},
    {0x0B1A, "SetStrNumZ", F::Variable, "Si"},
    {0x0B1B, "StrPrintf", F::Variable, "Ss[a]"},
    {0x0B1C, "StrPrintfZ", F::Variable, "Ss[a]"},

    {0x0D00, "Disp", F::Display, ""},
    {0x0D01, "DispWait", F::Display, ""},
    {0x0D02, "ShowOBJ", F::Display, "ii"},
    {0x0D03, "LoadCGB", F::Display, "is"},
    {0x0D04, "OBJCopyToCGB", F::Display, "ii"},
    {0x0D05, "CGBCopyToCGB", F::Display, "ii"},
    {0x0D06, "ReleaseCGB", F::Display, "i"},
    {0x0D07, "ReleaseCGBRange", F::Display, "ii"},
    {0x0D08, "LoadOBJ", F::ObjectLoad, "is"},
    {0x0D09, "CGBLink", F::ObjectLoad, "ii"},
    {0x0D0A, "CGBCopy", F::ObjectLoad, "ii"},
    {0x0D0B, "ReleaseOBJ", F::ObjectLoad, "i"},
    {0x0D0C, "SetAniPat", F::Animation, "iiii"},
    {0x0D0D, "SetAniPatEx", F::Animation, "iiiii"},
    {0x0D0E, "ReleaseAniPat", F::Animation, "i"},
    {0x0D0F, "InitAni", F::Animation, "i"},
    {0x0D10, "SetAniPlay", F::Animation, "ii"},
    {0x0D11, "AniMovePlay", F::Animation, "isi"},
    {0x0D12, "AniMoveStop", F::Animation, "i"},
    {0x0D13, "AniMoveWait", F::Animation, "i"},
    {0x0D14, "AniMoveWaitNotSkip", F::Animation, "i"},
    {0x0D15, "AniMoveWaitInput", F::Animation, "i"},
    {0x0D16, "AniMoveWaitInputNotSkip", F::Animation, "i"},
    {0x0D17, "TextOBJ", F::TextObject, RUVO_TEXT_OBJ_PARAMS "ss"},
    {0x0D18, "TextCGB", F::TextObject, "i" RUVO_TEXT_OBJ_PARAMS "ss"},
    // object, width, height, kinsoku, font slot, text colour, an unused string, the text.
    {0x0D19, "TextOBJEx", F::TextObject, "iiiiiiiiss"},
    {0x0D1A, "TextCGBEx", F::TextObject, "iiiiiiiiiss"},
    {0x0D1B, "NumOBJ", F::TextObject, "iiiiii"},
    {0x0D1C, "NumCGB", F::TextObject, "iiiiii"},
    {0x0D1D, "ObjPosDest", F::ObjectProperty, "iii"},
    {0x0D1E, "ObjPosDestOffset", F::ObjectProperty, "iii"},
    {0x0D1F, "ObjPosScr", F::ObjectProperty, "iii"},
    {0x0D20, "ObjPosScrOffset", F::ObjectProperty, "iii"},
    {0x0D21, "ObjSizDest", F::ObjectProperty, "iii"},
    {0x0D22, "ObjSizDestOffset", F::ObjectProperty, "iii"},
    {0x0D23, "ObjSizScr", F::ObjectProperty, "iii"},
    {0x0D24, "ObjSizScrOffset", F::ObjectProperty, "iii"},
    {0x0D25, "ObjSiz", F::ObjectProperty, "iii"},
    {0x0D26, "ObjSizOffset", F::ObjectProperty, "iii"},
    {0x0D27, "ObjRectDest", F::ObjectProperty, "iiiii"},
    {0x0D28, "ObjRectDestOffset", F::ObjectProperty, "iiiii"},
    {0x0D29, "ObjRectScr", F::ObjectProperty, "iiiii"},
    {0x0D2A, "ObjRectScrOffset", F::ObjectProperty, "iiiii"},
    {0x0D2B, "ObjRect", F::ObjectProperty, "iiiii"},
    {0x0D2C, "ObjRectOffset", F::ObjectProperty, "iiiii"},
    {0x0D2D, "ObjZoomMode", F::ObjectProperty, "ii"},
    {0x0D2E, "ObjAlpha", F::ObjectProperty, "ii"},
    {0x0D2F, "ObjColor", F::ObjectProperty, "iiiiiiiiii"},
    {0x0D30, "ObjValue", F::ObjectProperty, "iiii"},
    {0x0D31, "ObjLight", F::ObjectProperty, "iiii"},
    {0x0D32, "ObjSai", F::ObjectProperty, "iiii"},
    {0x0D33, "CopyOBJ", F::ObjectGroup, "ii"},
    {0x0D34, "MoveOBJ", F::ObjectGroup, "ii"},
    {0x0D35, "ChengeOBJ", F::ObjectGroup, "ii"},
    {0x0D36, "BakToOBJ", F::ObjectGroup, "ii"},
    {0x0D37, "AllShowOBJ", F::ObjectGroup, "ii"},
    {0x0D38, "AllObjPosDestOffset", F::ObjectGroup, "iii"},
    {0x0D39, "AllObjPosScrOffset", F::ObjectGroup, "iii"},
    {0x0D3A, "AllObjSizDestOffset", F::ObjectGroup, "iii"},
    {0x0D3B, "AllObjSizScrOffset", F::ObjectGroup, "iii"},
    {0x0D3C, "AllObjSizOffset", F::ObjectGroup, "iii"},
    {0x0D3D, "AllObjRectDestOffset", F::ObjectGroup, "iiiii"},
    {0x0D3E, "AllObjRectScrOffset", F::ObjectGroup, "iiiii"},
    {0x0D3F, "AllObjRectOffset", F::ObjectGroup, "iiiii"},
    {0x0D40, "AllObjAlpha", F::ObjectGroup, "ii"},
    {0x0D41, "AllObjColor", F::ObjectGroup, "iiiiiiiiii"},
    {0x0D42, "AllObjValue", F::ObjectGroup, "iiii"},
    {0x0D43, "AllObjLight", F::ObjectGroup, "iiii"},
    {0x0D44, "AllObjSai", F::ObjectGroup, "iiii"},
    {0x0D45, "AllBakToOBJ", F::ObjectGroup, "ii"},
    {0x0D46, "ObjSpin", F::ObjectProperty, "ii"},
    {0x0D47, "AniMoveSpeedPuls", F::Animation, "ii"},
    {0x0D48, "AniMoveSpeedXX", F::Animation, "ii"},
    {0x0D49, "LoadOBJAniFrame", F::Animation, "isi"},
    // The transform forms: output width and height, source rectangle, angle, interpolation.
    {0x0D4A, "LoadOBJTrans", F::ObjectLoad,
     "is"
     "iiiiiiii"},
    {0x0D4B, "CGBCopyTrans", F::ObjectLoad,
     "ii"
     "iiiiiiii"},
    {0x0D4C, "OBJCopyToCGB", F::Display,
     "ii"
     "iiiiiiii"},
    {0x0D4D, "CGBCopyToCGB", F::Display,
     "ii"
     "iiiiiiii"},
    {0x0D4E, "OBJTransCopy", F::ObjectLoad,
     "ii"
     "iiiiiiii"},
    {0x0D4F, "LoadOBJAniFrameTrans", F::Animation,
     "isi"
     "iiiiiiii"},
    {0x0D50, "LoadOBJAniFrameTransEx", F::Animation,
     "isi"
     "iiiiiiii"},
    {0x0D51, "GetObjPos", F::ObjectProperty, "iII"},
    {0x0D52, "AniMoveLoop", F::Animation, "ii"},
    {0x0D53, "ObjReColor", F::ObjectProperty, "iiii"},
    {0x0D54, "AllReleaseOBJ", F::ObjectGroup, "i"},
    {0x0D55, "AniMoveTrans", F::Animation,
     "i"
     "iiiiii"},
    {0x0D56, "AniMovePlayTrans", F::Animation,
     "isi"
     "iiiiii"},
    {0x0D57, "DISPLock", F::Display, "i"},
    {0x0D58, "ObjTrans", F::ObjectProperty,
     "i"
     "iiiiii"},
    {0x0D59, "GetObjFileName", F::Display, "iS"},
    {0x0D5A, "GetShowOBJ", F::Display, "iI"},
    {0x0D5B, "GetObjSize", F::Display, "iII"},
    {0x0D5C, "ObjTransReSize", F::ObjectProperty,
     "i"
     "iiii"},
    {0x0D5D, "AniMovePlayCheck", F::Animation, "iI"},
    {0x0D5E, "GetObjFileNameEx", F::Display, "iS"},
    {0x0D5F, "AniMoveSkipONOFF", F::Animation, "ii"},
    {0x0D60, "GetObjRect", F::Display, "iIIII"},
    {0x0D61, "AllHideReleaseOBJ", F::ObjectGroup, "i"},
    {0x0D62, "D_AniMovePlayControl", F::Animation, "iii"},
    // object, mode, order, then (passes, file) pairs.
    {0x0D63, "AniMoveListPlay", F::Animation, "iii[is]"},
    // object, mode, x, y, w, h, angle, interpolation, order, then (passes, file) pairs.
    {0x0D64, "AniMoveListPlayTrans", F::Animation, "iiiiiiiii[is]"},

    {0x0E00, "MSGWNDNAME", F::MessageWindow, "t"},
    {0x0E01, "MSGWNDTEXT", F::MessageWindow, "mnt"},
    {0x0E02, "SEL", F::Choice, "hI[s]"},
    {0x0E03, "SetInsStrNo", F::MessageWindow, "iV"},
    {0x0E04, "R", F::MessageWindow, "mp"},
    {0x0E05, "D", F::MessageWindow, ""},
    {0x0E06, "PAUSE", F::MessageWindow, ""},
    {0x0E07, "SetMsgWndMode", F::MessageWindow, "i"},
    {0x0E08, "MsgWndShow", F::MessageWindow, "i"},
    {0x0E09, "MsgWndObjShow", F::MessageWindow, "i"},
    {0x0E0A, "SelectMsgWnd", F::MessageWindow, "i"},
    {0x0E0B, "SelectSelWnd", F::MessageWindow, "i"},
    {0x0E0C, "SetFontNo", F::MessageWindow, "i"},
    {0x0E0D, "SetFontTypeFace", F::MessageWindow, "s"},
    {0x0E0E, "SetKaigyouToFont", F::MessageWindow, "i"},
    {0x0E0F, "SetKaigyouToPixel", F::MessageWindow, "i"},
    {0x0E10, "SetTextSpeed", F::MessageWindow, "i"},
    {0x0E11, "TxtDefaultColor", F::MessageWindow, "iii"},
    {0x0E12, "TxtColorLock", F::MessageWindow, "iii"},
    {0x0E13, "TxtColorON", F::MessageWindow, "iii"},
    {0x0E14, "TxtColorOFF", F::MessageWindow, ""},
    {0x0E15, "MsgWndBgColor", F::MessageWindow, "iiii"},
    {0x0E16, "MsgTxtClear", F::MessageWindow, ""},
    {0x0E17, "SetTxtChengeFade", F::MessageWindow, "i"},
    {0x0E18, "SetTxtPutFade", F::MessageWindow, "i"},
    {0x0E19, "SetClickOBJ", F::Indicator, "iiii"},
    {0x0E1A, "TxtShadow", F::MessageWindow, "i"},
    {0x0E1B, "SelEXflgparm", F::ExtendedChoice, "i"},
    {0x0E1C, "SelEXSet", F::ExtendedChoice, "h[s]"},
    {0x0E1D, "SelEXLoop", F::ExtendedChoice, "I"},
    {0x0E1E, "SelEXEnd", F::ExtendedChoice, ""},
    {0x0E1F, "D_SelEXShow", F::ExtendedChoice, "i"},
    {0x0E20, "GetSelCount", F::Choice, "I"},
    {0x0E21, "GetSelObjNo", F::Choice, "Iii"},
    {0x0E22, "GetSelObjPos", F::Choice, "IIii"},
    {0x0E23, "GetSelKidoku", F::Choice, "Ii"},
    {0x0E24, "MsgWndFrameReColor", F::MessageWindow, "iiii"},
    {0x0E25, "TxtKidokuSpeed", F::MessageWindow, "i"},
    {0x0E26, "SetKoeRepeatOBJ", F::Indicator, "ii"},
    {0x0E27, "CheckMsgWait", F::MessageWindow, "I"},
    {0x0E28, "Click", F::MessageWindow, ""},
    {0x0E29, "CheckMsgWndShow", F::MessageWindow, "I"},
    {0x0E2A, "SelEXPulsSet", F::ExtendedChoice, "h[si]"},
    {0x0E2B, "SelEXPulsReSet", F::ExtendedChoice, "[i]"},
    {0x0E2C, "NoWaitR", F::MessageWindow, "mp"},

    {0x0F00, "EFObjAlpha", F::ObjectTransition, "ii"},
    {0x0F01, "EFAllAlpha", F::Transition, "i"},
    {0x0F02, "EFAllBAlpha", F::Transition, "i"},
    {0x0F03, "EFAllAlphaC", F::Transition,
     "i"
     "iiiiiiiii"},
    {0x0F04, "EFAllBAlphaC", F::Transition,
     "i"
     "iiiiiiiii"},
    {0x0F05, "EFAllColor", F::Transition,
     "i"
     "iiiiiiiii"},
    {0x0F06, "EFAllBColor", F::Transition,
     "i"
     "iiiiiiiii"},
    {0x0F07, "EFSObjAlpha", F::Tween, "iii"},
    {0x0F08, "EFSObjColor", F::Tween,
     "ii"
     "iiiiiiiii"},
    {0x0F09, "EFSObjRectDest", F::Tween, "iiiiiii"},
    {0x0F0A, "EFSObjRectScr", F::Tween, "iiiiiii"},
    {0x0F0B, "EFSObjRectDestOffset", F::Tween, "iiiiiii"},
    {0x0F0C, "EFSObjRectScrOffset", F::Tween, "iiiiiii"},
    {0x0F0D, "EFSObjPosDest", F::Tween, "iiiii"},
    {0x0F0E, "EFSObjPosScr", F::Tween, "iiiii"},
    {0x0F0F, "EFSObjPosDestOffset", F::Tween, "iiiii"},
    {0x0F10, "EFSObjPosScrOffset", F::Tween, "iiiii"},
    {0x0F11, "EFSObjSpin", F::Tween, "iiii"},
    {0x0F12, "EFSObjPosSpinDest", F::Tween, "iiiiii"},
    {0x0F13, "EFSObjPosSpinScr", F::Tween, "iiiiii"},
    {0x0F14, "ObjShake", F::Shake, "i[iii]"},
    {0x0F15, "ObjShakeEx", F::Shake, "iiiiii"},
    {0x0F16, "EFASObjColor", F::Tween,
     "ii"
     "iiiiiiiii"},
    {0x0F17, "EFASObjRectDestOffset", F::Tween, "iiiiiii"},
    {0x0F18, "EFASObjRectScrOffset", F::Tween, "iiiiiii"},
    {0x0F19, "EFASObjPosDestOffset", F::Tween, "iiiii"},
    {0x0F1A, "EFASObjPosScrOffset", F::Tween, "iiiii"},
    {0x0F1B, "StopEffectLS", F::LayerSwap, "i"},
    {0x0F1C, "EffectEnd", F::ProgramEffect, ""},
    {0x0F1D, "LoadMSK", F::Mask, "is"},
    {0x0F1E, "ReleaseMSK", F::Mask, "i"},
    {0x0F1F, "EFObjAlphaMsk", F::ObjectTransition, "iiiiii"},
    {0x0F20, "EFAllAlphaMsk", F::Transition, "iiiii"},
    {0x0F21, "EFAllAlphaMskB", F::Transition, "iiiii"},
    {0x0F22, "EFAllAlphaMskC", F::Transition,
     "iiiii"
     "iiiiiiiii"},
    {0x0F23, "EFAllAlphaMskCB", F::Transition,
     "iiiii"
     "iiiiiiiii"},
    {0x0F24, "EFObjAlphaMskMove", F::ObjectTransition, "iiiiiiiii"},
    {0x0F25, "EFObjMskMove", F::ObjectTransition, "iiiiiiiii"},
    {0x0F26, "EFAllAlphaMskMove", F::Transition, "iiiiiiii"},
    {0x0F27, "EFAllAlphaMskMoveB", F::Transition, "iiiiiiii"},
    {0x0F28, "EFAllMskMove", F::Transition, "iiiiiiii"},
    {0x0F29, "EFAllMskMoveB", F::Transition, "iiiiiiii"},
    {0x0F2A, "EFAllAlphaMskCMove", F::Transition,
     "iiiiiiii"
     "iiiiiiiii"},
    {0x0F2B, "EFAllAlphaMskCMoveB", F::Transition,
     "iiiiiiii"
     "iiiiiiiii"},
    {0x0F2C, "EFAllMskCMove", F::Transition,
     "iiiiiiii"
     "iiiiiiiii"},
    {0x0F2D, "EFAllMskCMoveB", F::Transition,
     "iiiiiiii"
     "iiiiiiiii"},
    {0x0F2E, "EFAllAlphaZoom", F::Transition, "iiiiii"},
    {0x0F2F, "EFAllAlphaZoomB", F::Transition, "iiiiii"},
    {0x0F30, "EFAllAlphaZoomBak", F::Transition, "iiiiii"},
    {0x0F31, "EFAllAlphaZoomBakB", F::Transition, "iiiiii"},
    {0x0F32, "EFAObjAlpha", F::ObjectTransition, "i"},
    {0x0F33, "EFAObjAlphaMsk", F::ObjectTransition, "iiiii"},
    {0x0F34, "EFAObjAlphaMskMove", F::ObjectTransition, "iiiiiiii"},
    {0x0F35, "EFAObjMskMove", F::ObjectTransition, "iiiiiiii"},
    {0x0F36, "EFGObjAlpha", F::ObjectTransition, "iii"},
    {0x0F37, "EFGObjAlphaMsk", F::ObjectTransition, "iiiiiii"},
    {0x0F38, "EFGObjAlphaMskMove", F::ObjectTransition, "iiiiiiiiii"},
    {0x0F39, "EFGObjMskMove", F::ObjectTransition, "iiiiiiiiii"},
    {0x0F3A, "Shake", F::Shake, "[iii]"},
    {0x0F3B, "ShakeBC", F::Shake, "[iii]"},
    {0x0F3C, "ShakeEx", F::Shake, "iiiii"},
    {0x0F3D, "ShakeBCEx", F::Shake, "iiiii"},
    {0x0F3E, "ProgEFON", F::ProgramEffect, "i"},
    {0x0F3F, "ProgEFGroupON", F::ProgramEffect, "ii"},
    {0x0F40, "ProgEFOFF", F::ProgramEffect, "i"},
    {0x0F41, "ProgEFSetMsk", F::ProgramEffect, "iii"},
    {0x0F42, "ProgEFSetMskPos", F::ProgramEffect, "iii"},
    {0x0F43, "ProgEFSetAlpha", F::ProgramEffect, "ii"},
    {0x0F44, "ProgEFSetMskMove", F::ProgramEffect, "iiiii"},
    {0x0F45, "ProgEFSetAlphaFade", F::ProgramEffect, "iii"},
    {0x0F46, "ProgEFCount", F::ProgramEffect, "ii"},
    {0x0F47, "ProgEFWait", F::ProgramEffect, "i"},
    {0x0F48, "AllEFMode", F::ProgramEffect, "i"},
    {0x0F49, "IsEffect", F::ProgramEffect, "I"},
    {0x0F4A, "IsEffectALL", F::ProgramEffect, "I"},
    {0x0F4B, "EFSObjXspeed", F::Tween, "ii"},
    {0x0F4C, "EFSObjPouse", F::Tween, "ii"},
    {0x0F4D, "EffectLS_AniMoveTrans", F::LayerSwap, "iiiiiiiii"},
    {0x0F4E, "EffectLS_Trans", F::LayerSwap, "iiiiiiiii"},
    {0x0F4F, "EffectLS_TransReSize", F::LayerSwap, "iiiiiiiii"},

    {kOpcodeBlockEnd, "}", F::Core, "kb"},
    {kOpcodeNop, "NOP", F::Core, ""},
};

#undef RUVO_TEXT_OBJ_PARAMS

// The table's last entry is a real command: a shorter table would end in empty entries.
static_assert(!kCommands[kCommandCount - 1].name.empty(),
              "kCommandCount (command_table.h) is the number of commands of the table");

namespace {

// Compares each row with the one before it, so a single pass proves the order of the whole table.
// The loop starts at 1 because row 0 has nothing before it. Rows missing at the end would be
// zero-filled, and an opcode of 0 after a real one also fails here.
constexpr bool IsSortedByOpcode() {
  for (std::size_t i = 1; i < std::size(kCommands); ++i) {
    // Equality counts as a failure as well, which is what rules out duplicates: 0x0501 followed by
    // 0x0502 passes, while 0x0502 followed by 0x0502 returns false. Without it, BuildOpcodeIndex
    // would write the same cell twice and the earlier of the two rows could no longer be found by
    // opcode.
    if (kCommands[i - 1].opcode >= kCommands[i].opcode) return false;
  }
  return true;
}
// CountHighBytes relies on this order, because it counts a high byte anew whenever it differs from
// the row before. If a row of 0x0A stood among those of 0x0D, the count would come out too large,
// although BuildOpcodeIndex would still give each high byte a single row.
static_assert(IsSortedByOpcode(), "the command table is sorted by opcode, without duplicates");

// Walks the table once and stops at the first row whose operand signature breaks the rules. It is
// constexpr so that the static_assert below can run it; the two signature helpers it calls have to
// stay usable at compile time for the same reason.
constexpr bool AllSignaturesValid() {
  for (const CommandInfo& c : kCommands) {
    // A row whose signature IsKnownSignature rejects is passed over and does not have to satisfy
    // IsValidSignature. Such a row gets through the build with its signature unchecked.
    if (IsKnownSignature(c.signature) && !IsValidSignature(c.signature)) return false;
  }
  return true;
}
// The check is about form: a signature that is well formed but has one operand too many or too few
// still compiles, so a changed row has to be compared with the operands its handler reads.
// Signatures split over several literals are tested as the joined text: SetButtonRect is one
// string of 7 + 6 + 1 = 14 characters.
static_assert(AllSignaturesValid(), "every known signature follows the signature language");

// Counts the different values of the upper opcode byte by counting where it changes from one row
// to the next. This gives the right number because the table is sorted, which keeps rows of equal
// high byte together. The empty row of the index is not part of the result.
constexpr std::size_t CountHighBytes() {
  std::size_t rows = 0;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    // The test for row 0 comes first, so that row is counted and kCommands[i - 1] is not read
    // before the table's start. Shifts bind tighter than !=, so whole high bytes are compared:
    // from 0x0004 to 0x0500 the values are 0x00 and 0x05 and rows goes up, from 0x0500 to 0x0501
    // both are 0x05 and it stays.
    if (i == 0 || kCommands[i].opcode >> 8 != kCommands[i - 1].opcode >> 8) ++rows;
  }
  return rows;
}

// Builds a two-step lookup: the high byte of an opcode picks a row, the low byte picks a cell, and
// the cell holds the position in kCommands. A row per high byte in use takes far less room than a
// flat array of 65536 cells, and a lookup needs no search. Traced from the start of the table,
// 0x0001 opens row 1 and stores 0 in cell 0x01, and 0x0500, the fourth command, opens row 2 and
// stores 3 in cell 0x00.
constexpr OpcodeIndex BuildOpcodeIndex() {
  OpcodeIndex index;
  // Each cell starts as kCommandCount, the mark for no command, because position 0 is a real one
  // and cannot serve as the mark. Cells the loop does not reach keep it: 0x0003 lies in the row of
  // 0x0001 and 0x0002 but has no entry, so its cell still reads kCommandCount.
  for (auto& row : index.rows) row.fill(static_cast<std::uint16_t>(kCommandCount));
  // Number of the last row handed out; 0 means none yet. Row 0 is reserved for high bytes without
  // commands, so the first row given to a command is 1.
  std::uint8_t rows = 0;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const std::uint16_t opcode = kCommands[i].opcode;
    // A 0 here means this high byte has not been met, so it gets the next row; later commands with
    // the same byte find that row and reuse it. The counter is raised before it is stored, which
    // leaves row 0 untouched. An opcode such as 0x0C00, whose high byte has no commands, therefore
    // leads to row 0 and reads kCommandCount there.
    if (index.rowOfHighByte[opcode >> 8] == 0) index.rowOfHighByte[opcode >> 8] = ++rows;
    // Masking with 0xFF gives a cell from 0 to 255, so 0x0D4C goes to cell 0x4C of the row for
    // 0x0D. The cast to 16 bits loses nothing as long as the assertion on kCommandCount below
    // holds. A row number past the end of the array would be rejected by the compiler, since this
    // runs in a constant expression.
    index.rows[index.rowOfHighByte[opcode >> 8]][opcode & 0xFF] = static_cast<std::uint16_t>(i);
  }
  return index;
}

// The limit covers the mark for no command as well as the positions, since kCommandCount itself is
// stored in the cells as a 16-bit value. If it did not fit it would be cut off: 65536 would turn
// into 0, and an unassigned opcode would be taken for the command at position 0.
static_assert(kCommandCount < 0xFFFF, "command positions fit the opcode index");
// Adding a command under a high byte that has none so far, 0x0C for example, means raising
// kOpcodeIndexRows by one; a further command under 0x0D leaves it as it is. The added 1 is row 0,
// which CountHighBytes leaves out. A constant that is too large is refused too, since it would
// carry rows that no high byte leads to.
static_assert(CountHighBytes() + 1 == kOpcodeIndexRows,
              "kOpcodeIndexRows (command_table.h) is the number of high bytes plus the empty row");

}  // namespace

// Being constexpr, the index is finished before any code runs, so lookups made while other globals
// are being set up already work, and threads can read it without a lock. It holds positions and no
// pointers, so it fits just the kCommands it was built from; both change together at the next
// build.
constexpr OpcodeIndex kOpcodeIndex = BuildOpcodeIndex();

// Gives the family's name as text, which the registry puts in front of its registration errors and
// uses to say which other family holds a name. The views point at string literals, so they stay
// valid for the whole run and the caller has nothing to free.
std::string_view CommandFamilyName(CommandFamily family) {
  // There is no default case, so a compiler that checks enum switches can warn when a family is
  // added to CommandFamily without a name here. A default would hide that, and the new family
  // would show up in messages as "?".
  switch (family) {
    case CommandFamily::Shell:
      return "Shell";
    // The high byte of an opcode does not tell the family. The commands from 0x0600 to 0x060E are
    // divided among GlobalSave, LocalSave and SaveQuery, so a handler has to be registered under
    // the family its table row names.
    case CommandFamily::GlobalSave:
      return "GlobalSave";
    case CommandFamily::LocalSave:
      return "LocalSave";
    case CommandFamily::SaveQuery:
      return "SaveQuery";
    // Backlog and MessageWindow both have a SetKaigyouToFont and a SetKaigyouToPixel: 0x070F and
    // 0x0710 here, 0x0E0E and 0x0E0F there. An error message that gave the bare name would leave
    // open which one is meant.
    case CommandFamily::Backlog:
      return "Backlog";
    case CommandFamily::Audio:
      return "Audio";
    case CommandFamily::Video:
      return "Video";
    case CommandFamily::DisplayMode:
      return "DisplayMode";
    case CommandFamily::GameControl:
      return "GameControl";
    // In this family two rows carry the name SetKeyInputJump, 0x0A12 and 0x0A78. The second also
    // gives InProcJump, the name a registry entry has to use for it, so the two do not count as
    // forms of one name and need no opcode in their entries.
    case CommandFamily::KeyInterrupt:
      return "KeyInterrupt";
    case CommandFamily::Process:
      return "Process";
    case CommandFamily::Button:
      return "Button";
    case CommandFamily::TextBox:
      return "TextBox";
    case CommandFamily::Mouse:
      return "Mouse";
    case CommandFamily::FlowControl:
      return "FlowControl";
    case CommandFamily::WaitCounter:
      return "WaitCounter";
    case CommandFamily::Variable:
      return "Variable";
    // OBJCopyToCGB and CGBCopyToCGB occur twice in this family, with two operands (0x0D04, 0x0D05)
    // and with ten (0x0D4C, 0x0D4D). The family name cannot separate these, which is why their
    // registry entries give the opcode as well.
    case CommandFamily::Display:
      return "Display";
    case CommandFamily::ObjectLoad:
      return "ObjectLoad";
    case CommandFamily::Animation:
      return "Animation";
    case CommandFamily::TextObject:
      return "TextObject";
    case CommandFamily::ObjectProperty:
      return "ObjectProperty";
    case CommandFamily::ObjectGroup:
      return "ObjectGroup";
    case CommandFamily::MessageWindow:
      return "MessageWindow";
    case CommandFamily::Choice:
      return "Choice";
    case CommandFamily::ExtendedChoice:
      return "ExtendedChoice";
    case CommandFamily::Indicator:
      return "Indicator";
    case CommandFamily::Tween:
      return "Tween";
    case CommandFamily::ProgramEffect:
      return "ProgramEffect";
    case CommandFamily::Transition:
      return "Transition";
    case CommandFamily::Mask:
      return "Mask";
    case CommandFamily::ObjectTransition:
      return "ObjectTransition";
    case CommandFamily::Shake:
      return "Shake";
    case CommandFamily::LayerSwap:
      return "LayerSwap";
    // Core holds the two commands at the end of the table, whose opcodes come from named
    // constants. By the sort check both must lie above 0x0F4F, the last opcode before them.
    case CommandFamily::Core:
      return "Core";
  }
  // Reached when the value matches none of the cases, as after a cast from a number outside the
  // enum. The caller still gets a printable text, whereas running off the end of a function that
  // returns a value would be undefined behaviour.
  return "?";
}

// Returns the table row of an opcode, or nullptr when the table has none, so a caller handling an
// opcode read from a script has to test the result before using it. The row belongs to the
// constant table: the pointer stays valid for the whole run and must not be freed.
const CommandInfo* FindCommand(std::uint16_t opcode) {
  const std::size_t index = CommandIndex(opcode);
  // A position outside the table, kCommandCount included, fails this comparison, so the array is
  // not read past its end. For 0x0500 the position is 3 and the result points at OpenUrlFiles;
  // 0x0003 has no row and yields nullptr.
  return index < std::size(kCommands) ? &kCommands[index] : nullptr;
}

}  // namespace ruvo
