/*
 * Builds a small game with a message window and keeps a second thread composing its frames while a
 * test runs the script. The constructor fills the configuration, creates the display scene and
 * starts that thread; SetUp then makes the window objects, the fonts, the text renderers and the
 * message text, in this order. The destructor stops the thread before it releases fonts and
 * pictures. Script and painter share the display manager, so the methods that read texts or pixels
 * take the draw lock first.
 */
#include "script/message_window_fixture.h"

#include <algorithm>

#include "graphics/frame_cycle.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/font_slots.h"
#include "script/message_window.h"
#include "script/system_config.h"

namespace ruvo::testing {
namespace {

// Configuration strings are held in the game's code page, so the UTF-8 literal is converted before
// it is copied into the fixed field.
void SetText(char* field, std::size_t size, std::string_view utf8) {
  platform::CopyToField(field, size, platform::FromUtf8(utf8));
}

void ConfigureWindow(GameConfig& config, int choiceItems) {
  SystemConfig& c = config.systemConfig;
  c.screenWidth = kWindowSceneWidth;
  c.screenHeight = kWindowSceneHeight;
  SetText(c.fontFace, sizeof c.fontFace, "IPAGothic");
  c.fontSlots[0] = {16, 0, 400, 1, 1, 60, {0, 0, 0}};
  c.fontSlots[1] = {12, 0, 400, 0, 0, 0, {}};
  c.fontSlots[2] = {40, 0, 400, 0, 0, 0, {}};
  c.defaultFont = 0;
  SetText(c.charNames[0], sizeof c.charNames[0], "アオイ");
  c.charNameColors[0] = kAoiColour;
  c.defaultTextColor = kWhite;
  c.defaultLockColor = kWhite;
  c.defaultMsgWndBgColor = {0x20, 0, 0};
  c.defaultMsgWndBgAlpha = 160;
  c.defaultTextSpeed = kTextSpeedMs;
  // These numbers count from the start of the second object range, so 6 stands for object 4 + 6 =
  // 10, the first choice object. An item takes four objects: two items end the span at 6 + 8 = 14.
  c.sysObjNumbers = {0, 1, 2, 3, 4, 5, 6, static_cast<std::uint16_t>(6 + 4 * choiceItems)};
  c.cgFolder[0] = '\0';

  for (int i : {0, 1, 2}) {
    MsgWndTemplate& t = config.msgWndTemplates[i];
    t.hasBackground = 1;
    t.bgX = 4;
    t.bgY = 66;
    t.bgWidth = 152;
    t.bgHeight = 50;
    // The origin moves by two pixels a template (8, 10, 12), but only template 2 gets another
    // width below, so templates 0 and 1 share one canvas size.
    t.textX = static_cast<std::int16_t>(kTextX + 2 * i);
    t.textY = kTextY;
    t.textWidth = kTextWidth;
    t.textHeight = kTextHeight;
    t.nameFont = 1;
    t.plateX = 8;
    t.plateY = 50;
    t.plateBaseWidth = 40;
    t.plateBaseHeight = 16;
    t.plateObjectWidth = 120;
    t.plateStretchColumn = 20;
    t.nameX = 10;
    t.nameY = 52;
    t.nameWidth = 100;
    t.nameHeight = 14;
  }
  config.msgWndTemplates[2].textWidth = 100;
  SelWndTemplate& sel = config.selWndTemplates[0];
  sel.hasRect = 1;
  sel.textWidth = 100;
  sel.textHeight = 16;
  sel.blankFrameWidth = 120;
  sel.blankFrameHeight = 20;
  sel.itemWidth = 120;
}

}  // namespace

MessageWindowFixture::MessageWindowFixture(int choiceItems) : ScriptVmFixture(clocks) {
  ConfigureWindow(engine.config, choiceItems);
  // Two objects after the choice items close the second range, and four more lie above it.
  const auto rangeEnd = static_cast<std::uint32_t>(kFirstChoiceObject + 4 * choiceItems + 2);
  // With two choice items `rangeEnd` is 10 + 8 + 2 = 20, and the scene has 24 objects.
  InitDisplayScene(engine.displayManager, nullptr, kWindowSceneWidth, kWindowSceneHeight,
                   {8, rangeEnd + 4, 4, kFirstWindowObject, rangeEnd});
  // The thread starts last because its loop uses the display manager at once, and the scene has to
  // exist by then.
  painter_ = std::thread([this] {
    DisplayManager& m = engine.displayManager;
    while (!stopPainting_) {
      // The fake clock does not move between frames: every requested frame is due at once.
      if (TestFrameFlags(m, frame_flag::kFrameRequested)) SetClockValue(m.frameClock, 1000);
      ComposeFrame(m);
    }
  });
}

MessageWindowFixture::~MessageWindowFixture() {
  // The flag ends the loop only after the current frame, so the join has to come before fonts and
  // pictures are deleted: the painter may still be drawing from them.
  stopPainting_ = true;
  painter_.join();
  DeleteScriptFonts(vm);
  ReleaseTemplatePictures(vm);
}

void MessageWindowFixture::SetUp() {
  SetUpMessageWindowObjects(vm);
  CreateScriptFonts(vm);
  CreateScriptTextRenderers(vm);
  SetUpMessageText(vm);
  ApplyTextFadeSettings(vm);
  fontsInstalled = IsUsableFontSlot(engine.fontManager, 0);
  // A skip in SetUp leaves the test body unrun, but the destructor still runs and joins the
  // painter.
  if (!fontsInstalled) GTEST_SKIP() << "no font is installed";
}

void MessageWindowFixture::LoadPages(std::string_view source) {
  LoadScript(source);
  // The page count is known only once the script is loaded, so the flags are sized after it.
  seen.kidokuFlags.assign(seen.header.pageCount, 0);
}

// The condition is tested before each instruction and once more after the last, so one that
// becomes true with instruction number `most` still counts.
bool MessageWindowFixture::RunUntil(const std::function<bool()>& done, int most) {
  for (int i = 0; i < most; ++i) {
    if (done()) return true;
    Run(1);
  }
  return done();
}

std::string MessageWindowFixture::PageText() {
  CountedLockHold hold(engine.drawLock);
  return platform::ToUtf8(engine.msgWnd.pageText);
}

std::string MessageWindowFixture::SpeakerName() {
  CountedLockHold hold(engine.drawLock);
  return platform::ToUtf8(engine.msgWnd.speakerName);
}

namespace {

// The most opaque pixel of the message text object's front picture.
struct Strongest {
  BgrColor colour;
  int mask = 0;
};

Strongest StrongestTextPixel(DisplayObject& text) {
  const ImageSurface& picture = *text.front.image;
  // Starting at -1 lets even a fully transparent pixel replace the initial value; an empty picture
  // returns -1. Of several pixels with the same mask the first one found is kept.
  Strongest strongest{{}, -1};
  for (int y = 0; y < StoredHeight(picture); ++y) {
    for (int x = 0; x < StoredWidth(picture); ++x) {
      const int m = GetMaskValue(picture, x, y);
      if (m <= strongest.mask) continue;
      const std::uint8_t* p = GetPixelAddress(picture, x, y);
      strongest = {{p[0], p[1], p[2]}, m};
    }
  }
  return strongest;
}

}  // namespace

BgrColor MessageWindowFixture::StrongestTextColour() {
  CountedLockHold hold(engine.drawLock);
  return StrongestTextPixel(Obj(kTextObject)).colour;
}

int MessageWindowFixture::StrongestTextMask() {
  CountedLockHold hold(engine.drawLock);
  return StrongestTextPixel(Obj(kTextObject)).mask;
}

}  // namespace ruvo::testing
