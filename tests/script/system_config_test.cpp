/*
 * Builds byte images of the system configuration file in memory, decodes them and compares the
 * resulting fields with the values written. The images are filled with zeros, 0xFF or 'A', and
 * PutLe and PutText then write at literal offsets, so the expectations pin down the stored layout.
 * Decode hands the bytes to DecodeSystemDat and gathers its three outputs. The later tests work on
 * a SystemConfig directly: one applies table-driven changes and compares the fault text of
 * CheckSystemConfig, the other compares an adjusted key with the per-byte rule.
 */
#include "script/system_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/project_keys.h"

namespace ruvo {
namespace {

// Stores the lowest size bytes of value, low byte first: 0xFFFE with size 2 becomes FE FF. Nothing
// checks the range, so at + size must stay within bytes, and size must not exceed 4, the width of
// value.
void PutLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int b = 0; b < size; ++b) bytes[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

// Copies no terminator. In a zero-filled image the next byte ends the string; with another fill
// the caller has to write the zero itself.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

struct Decoded {
  SystemConfig config{};
  std::array<MsgWndTemplate, kWindowTemplateCount> msgWnds{};
  std::array<SelWndTemplate, kWindowTemplateCount> selWnds{};
};

Decoded Decode(std::span<const std::uint8_t> bytes) {
  Decoded d;
  DecodeSystemDat(bytes, d.config, d.msgWnds, d.selWnds);
  return d;
}

TEST(SystemConfigDecode, FieldsComeFromTheirOffsetsLittleEndian) {
  std::vector<std::uint8_t> bytes(kSystemDatSize, 0);
  PutLe(bytes, 0, 0x04030201, 4);
  PutLe(bytes, 4, static_cast<std::uint32_t>(-7), 4);
  PutText(bytes, 9, "Title");
  PutLe(bytes, 530, 800, 2);
  PutLe(bytes, 532, 600, 2);
  PutLe(bytes, 588, 0xCAFEBABE, 4);
  PutLe(bytes, 3192, 1, 1);
  // Bytes FE FF must read back as 65534, so this field is widened without a sign, unlike the
  // four-byte -1 written at 3456.
  PutLe(bytes, 3194, 0xFFFE, 2);
  PutText(bytes, 3196, "exit");
  PutLe(bytes, 3456, static_cast<std::uint32_t>(-1), 4);
  // Slots are 28 bytes apart, so slot 49 starts at 5616 and ends at 5644, where the character
  // names begin.
  PutLe(bytes, 4244 + 28 * 49, 24, 4);      // fontSlots[49].height
  PutLe(bytes, 4244 + 28 * 2 + 20, 60, 1);  // fontSlots[2].shadowPercent
  PutLe(bytes, 4244 + 28 * 2 + 21, 0x030201, 3);
  PutLe(bytes, 4244 + 28 * 2 + 24, 0xFFFFFFFF, 4);  // the handle bytes are not read
  PutText(bytes, 5644 + 50 * 3, "Alice");
  PutLe(bytes, 8144 + 3 * 3, 0x0C0B0A, 3);
  PutLe(bytes, 8326, 13, 2);  // sysObjNumbers.selEndObj
  PutText(bytes, 8336, "KEY");
  // The cast turns -5 into 0xFFFB; reading -5 back shows that the two bytes are sign-extended.
  PutLe(bytes, kMsgWndBlockOffset + 19 * 716 + 2, static_cast<std::uint16_t>(-5), 2);
  PutText(bytes, kMsgWndBlockOffset + 19 * 716 + 311, "plate.cg");
  PutText(bytes, kSelWndBlockOffset + 1 * 1364 + 34 + 3 * 260, "seen3.cg");
  PutLe(bytes, kSelWndBlockOffset + 19 * 1364 + 32, 0x1234, 2);

  const Decoded d = Decode(bytes);
  EXPECT_EQ(d.config.saveHeaderStamp[0], 1);
  EXPECT_EQ(d.config.saveHeaderStamp[3], 4);
  EXPECT_EQ(d.config.sysModeNo, -7);
  EXPECT_STREQ(d.config.gameTitle, "Title");
  EXPECT_EQ(d.config.screenWidth, 800);
  EXPECT_EQ(d.config.screenHeight, 600);
  EXPECT_EQ(d.config.objRangeBound2, 0xCAFEBABEu);
  EXPECT_EQ(d.config.exitScript.builtInExitPrompt, 1);
  EXPECT_EQ(d.config.exitScript.seen, 0xFFFE);
  EXPECT_STREQ(d.config.exitScript.label, "exit");
  EXPECT_EQ(d.config.menuFullScreenScript.seen, -1);
  EXPECT_EQ(d.config.fontSlots[49].height, 24);
  EXPECT_EQ(d.config.fontSlots[2].shadowPercent, 60);
  EXPECT_EQ(d.config.fontSlots[2].shadowColor, (BgrColor{1, 2, 3}));
  // Slot 3 starts right after the four 0xFF bytes at the end of slot 2, so a zero height shows
  // that they did not spill over.
  EXPECT_EQ(d.config.fontSlots[3].height, 0);
  EXPECT_STREQ(d.config.charNames[3], "Alice");
  EXPECT_EQ(d.config.charNameColors[3], (BgrColor{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(d.config.sysObjNumbers.selEndObj, 13);
  EXPECT_STREQ(d.config.seenKeyCode, "KEY");
  EXPECT_EQ(d.msgWnds[19].frameX, -5);
  EXPECT_STREQ(d.msgWnds[19].plateFile, "plate.cg");
  EXPECT_STREQ(d.selWnds[1].frameFile[3], "seen3.cg");
  EXPECT_EQ(d.selWnds[19].anchorY, 0x1234);
}

TEST(SystemConfigDecode, ShortFileLeavesTheRestZero) {
  // With 0xFF as the fill, a field taken from the file differs from one left at zero.
  std::vector<std::uint8_t> bytes(kSystemDatSize, 0xFF);
  PutText(bytes, 9, "T");
  bytes[10] = 0;
  // Block 1 only, cut inside the last field: what is there is kept, the rest reads as zero.
  const Decoded block1 = Decode(std::span(bytes).first(kSystemConfigStoredSize));
  EXPECT_STREQ(block1.config.gameTitle, "T");
  EXPECT_EQ(block1.config.koeCharCount, 0xFFFF);
  EXPECT_EQ(block1.msgWnds[0].frameX, 0);
  EXPECT_EQ(block1.selWnds[19].anchorY, 0);

  // Bytes 0 to 8330 remain. Only the low byte of bgmChannel is among them, which gives 0x00FF, and
  // koeChannel has none.
  const Decoded cut = Decode(std::span(bytes).first(8331));
  EXPECT_EQ(cut.config.bgmChannel, 0x00FF);  // one of its two bytes present
  EXPECT_EQ(cut.config.koeChannel, 0);
  EXPECT_STREQ(cut.config.seenKeyCode, "");

  // Template 1 keeps its first four bytes. frameX occupies bytes 2 and 3 and reads 0xFFFF, that is
  // -1, while frameY lies past the cut.
  const Decoded partTemplate = Decode(std::span(bytes).first(kMsgWndBlockOffset + 716 + 4));
  EXPECT_EQ(partTemplate.msgWnds[1].frameX, -1);
  EXPECT_EQ(partTemplate.msgWnds[1].frameY, 0);
  EXPECT_EQ(partTemplate.msgWnds[2].hasBackground, 0);
}

TEST(SystemConfigDecode, TextWithoutTerminatorIsCutInsideItsField) {
  // No byte of the image is zero, so strlen stops inside a field only because decoding ends the
  // text there.
  std::vector<std::uint8_t> bytes(kSystemDatSize, 'A');
  const Decoded d = Decode(bytes);
  EXPECT_EQ(std::strlen(d.config.gameTitle), kNameFieldSize - 1);
  EXPECT_EQ(std::strlen(d.config.charNames[49]), kCharNameSize - 1);
  EXPECT_EQ(std::strlen(d.selWnds[19].frameFile[3]), kNameFieldSize - 1);
}

// Every count and size is held to its bound, and the memory they ask for together to its own; the
// fault names the field (in the configured language).
TEST(SystemConfigCheck, NamesTheFirstValueBeyondItsBound) {
  using namespace config_limits;
  struct Case {
    const char* name;
    void (*set)(SystemConfig&);
    const char* fault;  // nullptr: accepted
  };
  // Language 0 gives the Japanese message; 1, 2 and the all-ones file give the English one. Font
  // sizes are judged by magnitude: a width of -4097 is reported as 4097, and INT32_MIN as
  // 2147483648, which a signed 32-bit negation could not hold.
  const Case cases[] = {
      {"a usual game",
       [](SystemConfig& c) {
         c.screenWidth = 1920, c.screenHeight = 1080, c.objCount = 1000;
         c.diCount = c.siCount = 10000;
       },
       nullptr},
      {"a side at its bound",
       [](SystemConfig& c) { c.screenWidth = kMaxScreenSide, c.screenHeight = 16; }, nullptr},
      {"a file of all ones",
       [](SystemConfig& c) { c = Decode(std::vector<std::uint8_t>(kSystemDatSize, 0xFF)).config; },
       "screenWidth is 65535, more than the limit of 16384"},
      {"English", [](SystemConfig& c) { c.language = 1, c.siCount = 0x7FFFFFFF; },
       "siCount is 2147483647, more than the limit of 4194304"},
      {"int cells", [](SystemConfig& c) { c.dtCount = kMaxIntCells + 1; },
       "dtCount の値 16777217 が上限 16777216 を超えています"},
      {"objects", [](SystemConfig& c) { c.objCount = kMaxSceneItems + 1; },
       "objCount の値 32769 が上限 32768 を超えています"},
      {"backlog", [](SystemConfig& c) { c.bakLogCount = UINT32_MAX; },
       "bakLogCount の値 4294967295 が上限 1048576 を超えています"},
      {"a font slot's height", [](SystemConfig& c) { c.fontSlots[7].height = INT32_MIN; },
       "fontSlots[7].height の値 2147483648 が上限 4096 を超えています"},
      {"a font slot's width", [](SystemConfig& c) { c.fontSlots[49].width = -4097; },
       "fontSlots[49].width の値 4097 が上限 4096 を超えています"},
      {"the screen within its sides but too large in all",
       [](SystemConfig& c) { c.screenWidth = c.screenHeight = kMaxScreenSide; },
       "設定の求めるメモリ 4096 MB が上限 1024 MB を超えています"},
      {"counts that ask for 1000 MB together",
       [](SystemConfig& c) { c.siCount = c.sgCount = kMaxStrCells / 2; }, nullptr},
      {"counts within their bounds but too many together",
       [](SystemConfig& c) {
         c.language = 2;
         // Each count is half its bound and adds 500 MB, so two make the accepted 1000 MB of the
         // case above and three make 1500 MB.
         c.siCount = c.sgCount = c.stCount = kMaxStrCells / 2;
       },
       "The configuration asks for 1500 MB of memory, more than the limit of 1024 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh zeroed configuration for each case keeps one case's values out of the next.
    SystemConfig config{};
    c.set(config);
    // An accepted configuration yields an empty string, which stands in for the table's nullptr.
    EXPECT_EQ(CheckSystemConfig(config), c.fault ? c.fault : "");
  }
}

TEST(SystemConfigKeyAdjustment, EachByteFollowsTheProjectRule) {
  SystemConfig config{};
  std::strcpy(config.gameId, "game");
  std::strcpy(config.seenKeyCode, "abc");
  AdjustSeenKeyCode(config);
  for (std::size_t i = 0; i < 3; ++i) {
    // The 4 and 3 match the lengths of "game" and "abc", so they must change with those texts. The
    // casts compare raw byte values, since plain char may be signed.
    EXPECT_EQ(static_cast<std::uint8_t>(config.seenKeyCode[i]),
              keys::AdjustKeyCodeByte(static_cast<std::uint8_t>("abc"[i]), i, 4, 3));
  }
  EXPECT_EQ(config.seenKeyCode[3], '\0');
  // Without this check, a rule that left the bytes unchanged would satisfy both sides of the
  // loop's comparison.
  EXPECT_STRNE(config.seenKeyCode, "abc");
}

}  // namespace
}  // namespace ruvo
