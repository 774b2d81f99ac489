/*
 * Checks how the script fonts are made from the configuration, chosen by number and remade with
 * another face. Each test starts with two configured slots, 0 and 5, and with slot 5 as the
 * default. The fonts live in the engine's font manager, while the VM keeps the current number,
 * line height and face name, so the tests look at both sides.
 */
#include "script/font_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/font_manager.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/script_vm.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

constexpr const char* kFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

class ScriptFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemConfig& config = engine.config.systemConfig;
    config.fontSlots[0] = {24, 0, 400, 0, 0, 0, {}};
    config.fontSlots[5] = {30, 0, 700, 2, 2, 60, {}};
    config.defaultFont = 5;
    platform::CopyToField(config.fontFace, sizeof config.fontFace, kFace);
    // The configuration must be complete by now, since CreateScriptFonts takes the slots, the
    // default and the face from it.
    vm = std::make_unique<ScriptVm>(engine);
    CreateScriptFonts(*vm);
    if (!IsUsableFontSlot(engine.fontManager, 0)) GTEST_SKIP() << "no font is installed";
  }
  void TearDown() override { DeleteSlotFonts(engine.fontManager); }

  Engine engine;
  // Declared after the engine it was built on, so it is destroyed first.
  std::unique_ptr<ScriptVm> vm;
};

TEST_F(ScriptFontsTest, StartUpMakesTheUsedSlotsWithTheConfiguredFace) {
  EXPECT_STREQ(vm->activeFontFace.data(), kFace);
  EXPECT_EQ(vm->msgFontNo, 5);
  EXPECT_EQ(vm->msgLineHeight, 30);
  for (std::size_t i = 0; i < kFontSlotCount; ++i)
    EXPECT_EQ(IsUsableFontSlot(engine.fontManager, i), i == 0 || i == 5);
  DeleteScriptFonts(*vm);
  EXPECT_FALSE(IsUsableFontSlot(engine.fontManager, 5));
}

TEST_F(ScriptFontsTest, FontNumbersNamingNoFontAreRejected) {
  struct Case {
    std::int64_t slot;
    bool accepted;
  };
  // 65536 would become 0 in 16 bits and so name a usable slot; it has to be refused before any
  // narrowing.
  for (const Case& c :
       {Case{0, true}, Case{1, false}, Case{50, false}, Case{-1, false}, Case{65536, false}}) {
    vm->msgFontNo = 5;
    EXPECT_EQ(SetFontNo(*vm, c.slot), c.accepted) << c.slot;
    EXPECT_EQ(vm->msgFontNo, c.accepted ? c.slot : 5) << c.slot;
  }
}

TEST_F(ScriptFontsTest, NewFaceRemakesEveryUsedSlot) {
  const std::string longFace(300, 'x');
  SetFontTypeFace(*vm, longFace);
  EXPECT_EQ(std::strlen(vm->activeFontFace.data()), vm->activeFontFace.size() - 1);
  for (std::size_t i = 0; i < kFontSlotCount; ++i)
    EXPECT_EQ(IsUsableFontSlot(engine.fontManager, i), i == 0 || i == 5);
  // The argument points into the very buffer that the call rewrites.
  SetFontTypeFace(*vm, std::string_view(vm->activeFontFace.data()));  // the face in use
  EXPECT_EQ(engine.fontManager.slotFonts[5]->CellHeight(), 30);
}

}  // namespace
}  // namespace ruvo
