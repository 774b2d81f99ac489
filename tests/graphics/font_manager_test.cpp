/*
 * Checks that text fonts get the expected smoothing and face, and that a manager's table of slot
 * fonts is rebuilt, queried and cleared. Expectations on a real face run only where that face is
 * installed; otherwise the test skips itself. The slot test plants stale fonts first, so that the
 * rebuild has one to drop and one to replace.
 */
#include "graphics/font_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace ruvo {
namespace {

constexpr const char* kGothicFace =
    "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

bool GothicInstalled() {
  const std::unique_ptr<platform::Font> font = CreateTextFont(16, 0, 400, kGothicFace);
  return font != nullptr && font->FamilyName() == "IPAGothic";
}

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in, and
// that must be the test body.
#define REQUIRE_GOTHIC() \
  if (!GothicInstalled()) GTEST_SKIP() << "IPAGothic (fonts-ipafont-gothic) is not installed"

TEST(FontManager, SmallFontsMeasureCrispAndLargeOnesSmooth) {
  EXPECT_EQ(TextFontQuality(24), platform::FontQuality::Proof);
  EXPECT_EQ(TextFontQuality(25), platform::FontQuality::Antialiased);
  REQUIRE_GOTHIC();
  EXPECT_EQ(CreateTextFont(24, 0, 400, kGothicFace)->Quality(), platform::FontQuality::Proof);
  EXPECT_EQ(CreateTextFont(25, 0, 400, kGothicFace)->Quality(), platform::FontQuality::Antialiased);
}

TEST(FontManager, FaceNamesLongerThanTheFontFieldAreCut) {
  REQUIRE_GOTHIC();
  // 40 double-byte characters: cutting at 31 bytes must not split one.
  std::string face;
  // This makes 80 bytes. A plain cut at 31 would keep 15 characters and a lone lead byte, so whole
  // characters end at 30.
  for (int i = 0; i < 40; ++i) face += "\x83\x53";
  const std::unique_ptr<platform::Font> font = CreateTextFont(20, 0, 400, face);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FamilyName(), "IPAGothic");
}

TEST(FontManager, SlotFontsAreMadeForUsedSlotsOnlyAndAlwaysRemade) {
  REQUIRE_GOTHIC();
  std::array<FontSlot, kFontSlotCount> slots{};
  slots[0] = {24, 0, 400, 2, 2, 50, {}};
  slots[7] = {30, 0, 700, 0, 0, 0, {}};
  FontManager manager;
  manager.slotFonts[3] = CreateTextFont(10, 0, 400, kGothicFace);  // a slot that is no longer used
  manager.slotFonts[7] = CreateTextFont(10, 0, 400, kGothicFace);  // made with other settings
  RecreateSlotFonts(manager, slots, kGothicFace);
  for (std::size_t i = 0; i < kFontSlotCount; ++i) {
    EXPECT_EQ(IsUsableFontSlot(manager, i), i == 0 || i == 7) << i;
  }
  EXPECT_EQ(manager.slotFonts[7]->CellHeight(), 30);
  EXPECT_EQ(manager.slotFonts[0]->CellHeight(), 24);

  const FontRecord record = SlotFontRecord(manager, slots, 0);
  EXPECT_EQ(record.font, manager.slotFonts[0].get());
  EXPECT_EQ(record.slot.shadowPercent, 50);
  EXPECT_EQ(SlotFontRecord(manager, slots, 1).font, nullptr);
  // The slot count is one past the last index, so it must be answered without reading the arrays.
  EXPECT_EQ(SlotFontRecord(manager, slots, kFontSlotCount).font, nullptr);
  EXPECT_FALSE(IsUsableFontSlot(manager, kFontSlotCount));

  DeleteSlotFonts(manager);
  EXPECT_FALSE(IsUsableFontSlot(manager, 0));
}

}  // namespace
}  // namespace ruvo
