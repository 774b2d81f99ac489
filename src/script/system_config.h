// The game configuration `system.dat`: three raw blocks back to back, read once at start-up into
// `systemConfig`, `msgWndTemplates` and `selWndTemplates`. The layouts below are the one
// description of the stored fields; the reader and the authoring tool both use them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/font_slot.h"
#include "platform/files.h"
#include "script/stored_record.h"

namespace ruvo {

constexpr std::size_t kNameFieldSize = 260;
constexpr std::size_t kCharNameCount = 50;
constexpr std::size_t kCharNameSize = 50;
constexpr std::size_t kWindowTemplateCount = 20;
constexpr std::size_t kSelFrameCount = 4;

constexpr std::uint32_t kSystemConfigStoredSize = 8596;
constexpr std::uint32_t kFontSlotStoredSize = 28;
constexpr std::uint32_t kMsgWndTemplateStoredSize = 716;
constexpr std::uint32_t kSelWndTemplateStoredSize = 1364;
constexpr std::uint32_t kMsgWndBlockOffset = kSystemConfigStoredSize;
constexpr std::uint32_t kSelWndBlockOffset =
    kMsgWndBlockOffset + kWindowTemplateCount * kMsgWndTemplateStoredSize;
constexpr std::uint32_t kSystemDatSize =
    kSelWndBlockOffset + kWindowTemplateCount * kSelWndTemplateStoredSize;
static_assert(kSelWndBlockOffset == 22916 && kSystemDatSize == 50196);

// The message shown (empty caption, OK) when `system.dat` cannot be opened; UTF-8.
inline constexpr const char* kSystemConfigReadFailedText = "初期化ファイルの読みこみに失敗しました";

struct ExitScriptSetting {
  std::uint8_t builtInExitPrompt;  // 1 = closing asks the built-in exit question
  std::uint16_t seen;
  char label[kNameFieldSize];  // empty = the start of the Seen
};

struct ScriptCallSetting {
  std::int32_t seen;  // -1 = none
  char label[kNameFieldSize];
};

// Object numbers counted from the first object of the second object range.
struct SysObjNumbers {
  std::uint16_t msgWndBgObj;
  std::uint16_t msgWndFrameObj;
  std::uint16_t msgTextObj;
  std::uint16_t nameBgObj;
  std::uint16_t nameFrameObj;
  std::uint16_t nameTextObj;
  std::uint16_t selFirstObj;
  std::uint16_t selEndObj;
};

struct SystemConfig {
  std::uint8_t saveHeaderStamp[4];
  std::int32_t sysModeNo;
  std::uint8_t language;  // 0 Japanese, any other value English
  char gameTitle[kNameFieldSize];
  char gameId[kNameFieldSize];
  std::uint16_t screenWidth;
  std::uint16_t screenHeight;
  std::uint32_t diCount;
  std::uint32_t dgCount;
  std::uint32_t dtCount;
  std::uint32_t siCount;
  std::uint32_t sgCount;
  std::uint32_t stCount;
  std::uint32_t objCount;
  std::uint32_t mskCount;
  std::uint32_t cgbCount;
  std::uint32_t buttonCount;
  std::uint32_t textBoxCount;
  std::uint32_t bakLogCount;
  std::uint32_t objRangeBound1;
  std::uint32_t objRangeBound2;
  char seenFolder[kNameFieldSize];
  char cgFolder[kNameFieldSize];
  char mskFolder[kNameFieldSize];
  char bgmFolder[kNameFieldSize];
  char koeFolder[kNameFieldSize];
  char seFolder[kNameFieldSize];
  char aniFolder[kNameFieldSize];
  char videoFolder[kNameFieldSize];
  char saveFolder[kNameFieldSize];
  char directXSettingFile[kNameFieldSize];
  ExitScriptSetting exitScript;
  ScriptCallSetting menuFullScreenScript;
  ScriptCallSetting screenSwitchScript;
  char fontFace[kNameFieldSize];
  FontSlot fontSlots[kFontSlotCount];
  char charNames[kCharNameCount][kCharNameSize];
  BgrColor charNameColors[kCharNameCount];
  BgrColor defaultTextColor;
  std::uint8_t defaultColorLock;
  BgrColor defaultLockColor;
  BgrColor defaultMsgWndBgColor;
  std::uint8_t defaultMsgWndBgAlpha;
  std::uint8_t defaultChangeFade;
  std::uint8_t defaultPutFade;
  std::uint16_t defaultTextSpeed;
  std::uint16_t defaultFont;
  SysObjNumbers sysObjNumbers;
  std::uint16_t audioChannelCount;
  std::uint16_t bgmChannel;
  std::uint16_t koeChannel;
  std::uint16_t koeCharCount;
  char seenKeyCode[kNameFieldSize];
};

// The stored fields of a message-window template; the loaded frame and plate pictures are kept
// beside the templates by the template code, not in the record.
struct MsgWndTemplate {
  std::uint8_t hasBackground;
  std::int16_t frameX;
  std::int16_t frameY;
  std::int16_t textX;
  std::int16_t textY;
  std::int16_t textWidth;
  std::int16_t textHeight;
  std::int16_t bgX;
  std::int16_t bgY;
  std::uint16_t bgWidth;
  std::uint16_t bgHeight;
  char frameFile[kNameFieldSize];
  std::uint16_t nameFont;
  std::uint8_t hasNameBackground;
  std::int16_t plateX;
  std::int16_t plateY;
  std::int16_t nameX;
  std::int16_t nameY;
  std::int16_t nameWidth;
  std::int16_t nameHeight;
  std::int16_t nameBgX;
  std::int16_t nameBgY;
  std::uint16_t plateBaseWidth;
  std::uint16_t plateBaseHeight;
  std::uint16_t plateObjectWidth;
  std::uint16_t plateStretchColumn;
  std::uint8_t plateFixed;
  char plateFile[kNameFieldSize];
};

// The stored fields of a choice template; the four loaded frame pictures are kept beside it.
struct SelWndTemplate {
  std::uint8_t layout;
  std::uint16_t fontSlot;
  BgrColor textColor;
  std::uint8_t hasRect;
  std::int16_t textOffsetX;
  std::int16_t textOffsetY;
  std::int16_t textWidth;
  std::int16_t textHeight;
  std::int16_t rectOffsetX;
  std::int16_t rectOffsetY;
  std::uint16_t blankFrameWidth;
  std::uint16_t blankFrameHeight;
  std::uint16_t itemWidth;
  std::uint16_t frameStretchColumn;
  std::int16_t lineGap;
  std::int16_t anchorX;
  std::int16_t anchorY;
  char frameFile[kSelFrameCount][kNameFieldSize];
};

// Block 1. Offsets not listed (529, 534, 3193, 8307 and the last four bytes of every font slot) are
// unused and never looked at.
inline constexpr FieldSpec kSystemConfigFields[] = {
    RUVO_STORED_FIELD(SystemConfig, saveHeaderStamp, 0),
    RUVO_STORED_FIELD(SystemConfig, sysModeNo, 4),
    RUVO_STORED_FIELD(SystemConfig, language, 8),
    RUVO_STORED_FIELD(SystemConfig, gameTitle, 9),
    RUVO_STORED_FIELD(SystemConfig, gameId, 269),
    RUVO_STORED_FIELD(SystemConfig, screenWidth, 530),
    RUVO_STORED_FIELD(SystemConfig, screenHeight, 532),
    RUVO_STORED_FIELD(SystemConfig, diCount, 536),
    RUVO_STORED_FIELD(SystemConfig, dgCount, 540),
    RUVO_STORED_FIELD(SystemConfig, dtCount, 544),
    RUVO_STORED_FIELD(SystemConfig, siCount, 548),
    RUVO_STORED_FIELD(SystemConfig, sgCount, 552),
    RUVO_STORED_FIELD(SystemConfig, stCount, 556),
    RUVO_STORED_FIELD(SystemConfig, objCount, 560),
    RUVO_STORED_FIELD(SystemConfig, mskCount, 564),
    RUVO_STORED_FIELD(SystemConfig, cgbCount, 568),
    RUVO_STORED_FIELD(SystemConfig, buttonCount, 572),
    RUVO_STORED_FIELD(SystemConfig, textBoxCount, 576),
    RUVO_STORED_FIELD(SystemConfig, bakLogCount, 580),
    RUVO_STORED_FIELD(SystemConfig, objRangeBound1, 584),
    RUVO_STORED_FIELD(SystemConfig, objRangeBound2, 588),
    RUVO_STORED_FIELD(SystemConfig, seenFolder, 592),
    RUVO_STORED_FIELD(SystemConfig, cgFolder, 852),
    RUVO_STORED_FIELD(SystemConfig, mskFolder, 1112),
    RUVO_STORED_FIELD(SystemConfig, bgmFolder, 1372),
    RUVO_STORED_FIELD(SystemConfig, koeFolder, 1632),
    RUVO_STORED_FIELD(SystemConfig, seFolder, 1892),
    RUVO_STORED_FIELD(SystemConfig, aniFolder, 2152),
    RUVO_STORED_FIELD(SystemConfig, videoFolder, 2412),
    RUVO_STORED_FIELD(SystemConfig, saveFolder, 2672),
    RUVO_STORED_FIELD(SystemConfig, directXSettingFile, 2932),
    RUVO_STORED_FIELD(SystemConfig, exitScript.builtInExitPrompt, 3192),
    RUVO_STORED_FIELD(SystemConfig, exitScript.seen, 3194),
    RUVO_STORED_FIELD(SystemConfig, exitScript.label, 3196),
    RUVO_STORED_FIELD(SystemConfig, menuFullScreenScript.seen, 3456),
    RUVO_STORED_FIELD(SystemConfig, menuFullScreenScript.label, 3460),
    RUVO_STORED_FIELD(SystemConfig, screenSwitchScript.seen, 3720),
    RUVO_STORED_FIELD(SystemConfig, screenSwitchScript.label, 3724),
    RUVO_STORED_FIELD(SystemConfig, fontFace, 3984),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .height, 4244, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .width, 4248, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .weight, 4252, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .shadowX, 4256, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .shadowY, 4260, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .shadowPercent, 4264, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, fontSlots, .shadowColor, 4265, kFontSlotStoredSize),
    RUVO_STORED_ARRAY(SystemConfig, charNames, , 5644, kCharNameSize),
    RUVO_STORED_ARRAY(SystemConfig, charNameColors, , 8144, 3),
    RUVO_STORED_FIELD(SystemConfig, defaultTextColor, 8294),
    RUVO_STORED_FIELD(SystemConfig, defaultColorLock, 8297),
    RUVO_STORED_FIELD(SystemConfig, defaultLockColor, 8298),
    RUVO_STORED_FIELD(SystemConfig, defaultMsgWndBgColor, 8301),
    RUVO_STORED_FIELD(SystemConfig, defaultMsgWndBgAlpha, 8304),
    RUVO_STORED_FIELD(SystemConfig, defaultChangeFade, 8305),
    RUVO_STORED_FIELD(SystemConfig, defaultPutFade, 8306),
    RUVO_STORED_FIELD(SystemConfig, defaultTextSpeed, 8308),
    RUVO_STORED_FIELD(SystemConfig, defaultFont, 8310),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.msgWndBgObj, 8312),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.msgWndFrameObj, 8314),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.msgTextObj, 8316),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.nameBgObj, 8318),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.nameFrameObj, 8320),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.nameTextObj, 8322),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.selFirstObj, 8324),
    RUVO_STORED_FIELD(SystemConfig, sysObjNumbers.selEndObj, 8326),
    RUVO_STORED_FIELD(SystemConfig, audioChannelCount, 8328),
    RUVO_STORED_FIELD(SystemConfig, bgmChannel, 8330),
    RUVO_STORED_FIELD(SystemConfig, koeChannel, 8332),
    RUVO_STORED_FIELD(SystemConfig, koeCharCount, 8334),
    RUVO_STORED_FIELD(SystemConfig, seenKeyCode, 8336),
};

// Block 2, one record per template. Offsets 572..715 (the picture slots) are not stored fields.
inline constexpr FieldSpec kMsgWndTemplateFields[] = {
    RUVO_STORED_FIELD(MsgWndTemplate, hasBackground, 0),
    RUVO_STORED_FIELD(MsgWndTemplate, frameX, 2),
    RUVO_STORED_FIELD(MsgWndTemplate, frameY, 4),
    RUVO_STORED_FIELD(MsgWndTemplate, textX, 6),
    RUVO_STORED_FIELD(MsgWndTemplate, textY, 8),
    RUVO_STORED_FIELD(MsgWndTemplate, textWidth, 10),
    RUVO_STORED_FIELD(MsgWndTemplate, textHeight, 12),
    RUVO_STORED_FIELD(MsgWndTemplate, bgX, 14),
    RUVO_STORED_FIELD(MsgWndTemplate, bgY, 16),
    RUVO_STORED_FIELD(MsgWndTemplate, bgWidth, 18),
    RUVO_STORED_FIELD(MsgWndTemplate, bgHeight, 20),
    RUVO_STORED_FIELD(MsgWndTemplate, frameFile, 22),
    RUVO_STORED_FIELD(MsgWndTemplate, nameFont, 282),
    RUVO_STORED_FIELD(MsgWndTemplate, hasNameBackground, 284),
    RUVO_STORED_FIELD(MsgWndTemplate, plateX, 286),
    RUVO_STORED_FIELD(MsgWndTemplate, plateY, 288),
    RUVO_STORED_FIELD(MsgWndTemplate, nameX, 290),
    RUVO_STORED_FIELD(MsgWndTemplate, nameY, 292),
    RUVO_STORED_FIELD(MsgWndTemplate, nameWidth, 294),
    RUVO_STORED_FIELD(MsgWndTemplate, nameHeight, 296),
    RUVO_STORED_FIELD(MsgWndTemplate, nameBgX, 298),
    RUVO_STORED_FIELD(MsgWndTemplate, nameBgY, 300),
    RUVO_STORED_FIELD(MsgWndTemplate, plateBaseWidth, 302),
    RUVO_STORED_FIELD(MsgWndTemplate, plateBaseHeight, 304),
    RUVO_STORED_FIELD(MsgWndTemplate, plateObjectWidth, 306),
    RUVO_STORED_FIELD(MsgWndTemplate, plateStretchColumn, 308),
    RUVO_STORED_FIELD(MsgWndTemplate, plateFixed, 310),
    RUVO_STORED_FIELD(MsgWndTemplate, plateFile, 311),
};

// Block 3, one record per template. Offsets 1076..1363 (the picture slots) are not stored fields.
inline constexpr FieldSpec kSelWndTemplateFields[] = {
    RUVO_STORED_FIELD(SelWndTemplate, layout, 0),
    RUVO_STORED_FIELD(SelWndTemplate, fontSlot, 2),
    RUVO_STORED_FIELD(SelWndTemplate, textColor, 4),
    RUVO_STORED_FIELD(SelWndTemplate, hasRect, 7),
    RUVO_STORED_FIELD(SelWndTemplate, textOffsetX, 8),
    RUVO_STORED_FIELD(SelWndTemplate, textOffsetY, 10),
    RUVO_STORED_FIELD(SelWndTemplate, textWidth, 12),
    RUVO_STORED_FIELD(SelWndTemplate, textHeight, 14),
    RUVO_STORED_FIELD(SelWndTemplate, rectOffsetX, 16),
    RUVO_STORED_FIELD(SelWndTemplate, rectOffsetY, 18),
    RUVO_STORED_FIELD(SelWndTemplate, blankFrameWidth, 20),
    RUVO_STORED_FIELD(SelWndTemplate, blankFrameHeight, 22),
    RUVO_STORED_FIELD(SelWndTemplate, itemWidth, 24),
    RUVO_STORED_FIELD(SelWndTemplate, frameStretchColumn, 26),
    RUVO_STORED_FIELD(SelWndTemplate, lineGap, 28),
    RUVO_STORED_FIELD(SelWndTemplate, anchorX, 30),
    RUVO_STORED_FIELD(SelWndTemplate, anchorY, 32),
    RUVO_STORED_ARRAY(SelWndTemplate, frameFile, , 34, kNameFieldSize),
};

static_assert(LayoutIsSound<kSystemConfigStoredSize, SystemConfig>(kSystemConfigFields));
static_assert(LayoutIsSound<kMsgWndTemplateStoredSize, MsgWndTemplate>(kMsgWndTemplateFields));
static_assert(LayoutIsSound<kSelWndTemplateStoredSize, SelWndTemplate>(kSelWndTemplateFields));

// The configuration as start-up read it; nothing changes it afterwards but the font handles and
// the one adjustment of `seenKeyCode`, both before the workers start, so it is read without a lock.
struct GameConfig {
  SystemConfig systemConfig{};
  std::array<MsgWndTemplate, kWindowTemplateCount> msgWndTemplates{};
  std::array<SelWndTemplate, kWindowTemplateCount> selWndTemplates{};
};

// How far the configuration may go: every count and size it gives is bounded, and so is the memory
// they ask for together, so that no file can make the start allocate without limit.
namespace config_limits {
constexpr std::uint32_t kMaxScreenSide = 16384;
constexpr std::uint32_t kMaxIntCells = 1u << 24;  // DI, DG, DT each
constexpr std::uint32_t kMaxStrCells = 1u << 22;  // SI, SG, ST each
constexpr std::uint32_t kMaxSceneItems = 32768;   // objects, masks, CG buffers each
constexpr std::uint32_t kMaxButtons = 65536;
constexpr std::uint32_t kMaxTextBoxes = 65536;
constexpr std::uint32_t kMaxBacklogEntries = 1u << 20;
constexpr std::int32_t kMaxFontSize = 4096;  // font slot height and width, either sign
constexpr std::uint64_t kMaxTotalBytes = 1ull << 30;
}  // namespace config_limits

// What is wrong with a decoded configuration, naming the field and its value (UTF-8, in the
// configured language); empty when every count and size is within its bound.
std::string CheckSystemConfig(const SystemConfig& config);

// The outcome of reading `system.dat`; true when it was read and its values are usable.
struct SystemConfigLoad {
  bool ok = false;
  std::string fault;  // from CheckSystemConfig; empty when the file could not be opened
  explicit operator bool() const { return ok; }
};

// Reads `system.dat` of the game folder into `config`: the first kSystemDatSize bytes, the three
// blocks back to back. A short file is accepted: what is missing stays zero. Fails when the file
// cannot be opened or is no regular file, or when a value is beyond its bound (the caller shows
// kSystemConfigReadFailedText with the fault); `config` is then all zero.
SystemConfigLoad LoadSystemConfig(const platform::Path& gameFolder, GameConfig& config);

// Decodes the three blocks from the file's bytes (a short file leaves the rest zero).
void DecodeSystemDat(std::span<const std::uint8_t> fileBytes, SystemConfig& config,
                     std::array<MsgWndTemplate, kWindowTemplateCount>& msgWnds,
                     std::array<SelWndTemplate, kWindowTemplateCount>& selWnds);

// The one-time start-up adjustment of `seenKeyCode`, in place (rule in base/project_keys.h).
void AdjustSeenKeyCode(SystemConfig& config);

}  // namespace ruvo
