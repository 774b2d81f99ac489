// The message window's objects from the templates, their selection and refusals, the visibility
// rule, the speaker name with its colours and plate, the shadow switch, and the plate stretching.
#include "script/message_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/picture_files.h"
#include "graphics/surface_helpers.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/message_window_fixture.h"
#include "script/resource_files.h"
#include "script/scheduling_fixture.h"
#include "support/file_text.h"

namespace ruvo {
namespace {

using testing::kAoiColour;
using testing::kBackgroundObject;
using testing::kFirstChoiceObject;
using testing::kFrameObject;
using testing::kNameObject;
using testing::kPlateObject;
using testing::kTextObject;
using testing::kWhite;

// Counts the pixels with any opacity at all, so 0 means a canvas on which nothing is drawn.
int MaskedPixels(const ImageSurface& s) {
  int count = 0;
  for (int y = 0; y < StoredHeight(s); ++y) {
    for (int x = 0; x < StoredWidth(s); ++x) count += GetMaskValue(s, x, y) != 0 ? 1 : 0;
  }
  return count;
}

// Most tests drive the window through Play and then look at the front state, which is on screen,
// or the back state, which waits for a commit. They hold the draw lock while they look, because
// the painter thread uses the same objects.
class MessageWindowTest : public testing::MessageWindowFixture {
 protected:
  // Pictures of the image folder "cg" below the game folder.
  void UseImageFolder() {
    std::filesystem::create_directories(temp / "cg");
    engine.resources.resourceArchives.SetGameFolder(temp.path());
    platform::CopyToField(engine.config.systemConfig.cgFolder,
                          sizeof engine.config.systemConfig.cgFolder, "cg");
    // With no folder marked as having an archive, the loose files from WritePicture are the ones
    // to be found.
    for (auto& flag : engine.resources.folderHasArchive) flag = 0;
  }
  void WritePicture(const std::string& name, int width, int height) {
    const testing::Bytes file = testing::EncodeCg00(testing::Gradient(width, height, true));
    testing::WriteText(temp / "cg" / name,
                       std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  }
  const ObjState& Front(int n) { return Obj(n).front; }
  const ObjState& Back(int n) { return Obj(n).back; }
  // Runs `source` to its end.
  void Play(const std::string& source) {
    // The added NOP is the last instruction and two bytes long. Stopping at size - 2 therefore
    // means that all of `source` has run and the NOP has not.
    LoadPages(source + "\nNOP");
    // A failed assertion returns only from Play, so the calling test goes on with its own checks.
    ASSERT_TRUE(RunUntil([&] { return Frame().ip == seen.size - 2; }, 400));
  }
};

TEST_F(MessageWindowTest, StartUpBuildsTheObjectsOfTemplateZero) {
  CountedLockHold hold(engine.drawLock);
  const ObjState& background = Front(kBackgroundObject);
  ASSERT_TRUE(HoldsPicture(background));
  // The rectangle is the template's position plus its size: 4 + 152 = 156 and 66 + 50 = 116.
  EXPECT_EQ(background.destRect, (Rect{4, 66, 156, 116}));
  EXPECT_EQ(background.alpha, 160);
  EXPECT_EQ(background.imageLink, kOwnChangedPicture);
  EXPECT_EQ(testing::PixelOf(*background.image, 10, 10), (testing::Bgr{0x20, 0, 0}));
  EXPECT_FALSE(HasMask(*background.image));

  const ObjState& frame = Front(kFrameObject);
  ASSERT_TRUE(HoldsPicture(frame)) << "an empty frame file gives an empty picture";
  EXPECT_EQ(StoredWidth(*frame.image), 0);
  EXPECT_EQ(frame.destRect, Rect{});

  const ObjState& text = Front(kTextObject);
  ASSERT_TRUE(HoldsPicture(text));
  EXPECT_EQ(text.destRect, (Rect{8, 70, 8 + 144, 70 + 40}));
  EXPECT_TRUE(HasMask(*text.image));
  EXPECT_EQ(MaskedPixels(*text.image), 0);
  EXPECT_EQ(StoredWidth(engine.displayManager.altTextImage), 144);

  const ObjState& plate = Front(kPlateObject);
  ASSERT_TRUE(HoldsPicture(plate));
  EXPECT_EQ(StoredWidth(*plate.image), 120);
  // The plate's picture is 120 pixels wide to leave room for a name, but without one only the base
  // of 40 x 16 is used.
  EXPECT_EQ(plate.srcRect, (Rect{0, 0, 40, 16})) << "the blank plate's size";
  EXPECT_EQ(StoredWidth(*Front(kNameObject).image), 100);

  EXPECT_EQ(vm.msgWnd.maxSelCount, 2);
  EXPECT_EQ(StoredWidth(*Front(kFirstChoiceObject).image), 120) << "the colour rectangle";
  // An item takes four objects, so + 4 moves on to item 1 and + 2 to its text.
  EXPECT_EQ(StoredWidth(*Front(kFirstChoiceObject + 4 + 2).image), 100) << "item 1's text";
  EXPECT_FALSE(HoldsPicture(Front(kFirstChoiceObject + 8))) << "no third item";
}

TEST_F(MessageWindowTest, ChoiceCapacityIsTheObjectSpanInFours) {
  // The span from 6 to 19 holds three whole items of four objects; the remainder is too small for
  // a fourth.
  engine.config.systemConfig.sysObjNumbers.selEndObj = 6 + 13;
  SetUpMessageWindowObjects(vm);
  EXPECT_EQ(vm.msgWnd.maxSelCount, 3);
}

TEST_F(MessageWindowTest, StartUpReportsAFramePictureThatCannotBeLoaded) {
  UseImageFolder();
  platform::CopyToField(engine.config.msgWndTemplates[0].frameFile,
                        sizeof engine.config.msgWndTemplates[0].frameFile, "missing.cg");
  // SetUp has already built the window with an empty frame file, so the objects are built a second
  // time to pick up the new name. The failed load must also take away the empty picture of the
  // first build.
  SetUpMessageWindowObjects(vm);
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{"メッセージウインドウ枠画像の読み込みに失敗しました"});
  CountedLockHold hold(engine.drawLock);
  EXPECT_FALSE(HoldsPicture(Front(kFrameObject)));
}

TEST_F(MessageWindowTest, TemplateNumbersAreTheLowByteAndPastTheTemplatesRefused) {
  // Only the low byte counts: 257 selects window template 1 and 256 choice template 0. The low
  // bytes of 20 and 255 are the numbers themselves, and both lie past the templates.
  Play("SelectMsgWnd 20\nSelectSelWnd 255\nSelectMsgWnd 257\nSelectSelWnd 256");
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{
                              "SelectMsgWnd(20)：ウインドウテンプレート番号が範囲外です",
                              "SelectSelWnd(255)：ウインドウテンプレート番号が範囲外です"}));
  EXPECT_EQ(vm.msgWnd.msgWndNo, 1);
  EXPECT_EQ(vm.msgWnd.selWndNo, 0);
}

TEST_F(MessageWindowTest, ATemplatePictureIsLoadedOnce) {
  UseImageFolder();
  WritePicture("frame.cg", 30, 10);
  platform::CopyToField(engine.config.msgWndTemplates[3].frameFile,
                        sizeof engine.config.msgWndTemplates[3].frameFile, "frame.cg");
  engine.config.msgWndTemplates[3].frameX = 2;
  Play("SelectMsgWnd 3");
  // With the file gone, a second read from disk would report an error. No box after selecting
  // template 3 again shows that its picture was kept.
  std::filesystem::remove(temp / "cg" / "frame.cg");
  Play("SelectMsgWnd 0\nSelectMsgWnd 3");
  EXPECT_TRUE(ErrorBoxes().empty());
  CountedLockHold hold(engine.drawLock);
  const ObjState& frame = Back(kFrameObject);  // a hidden window commits nothing
  ASSERT_TRUE(HoldsPicture(frame));
  // The frame starts at frameX = 2 and takes its size from the picture of 30 x 10, which gives a
  // right edge of 32.
  EXPECT_EQ(frame.destRect, (Rect{2, 0, 32, 10}));
}

TEST_F(MessageWindowTest, SameTextAreaRedrawsTheNameAnotherLeavesItForTheNextName) {
  // Templates 0 and 1 have text areas of the same size, so the change keeps the name and draws it
  // again in the back state.
  Play("MsgWndShow 2\nDisp\nMSGWNDNAME \"アオイ\"\nSelectMsgWnd 1");
  {
    CountedLockHold hold(engine.drawLock);
    ASSERT_TRUE(HoldsPicture(Back(kNameObject)));
    EXPECT_GT(MaskedPixels(*Back(kNameObject).image), 0) << "drawn again at once";
    EXPECT_EQ(Obj(kNameObject).visibleNow, 1);
    EXPECT_TRUE(engine.msgWnd.nameActive);
  }
  // Template 2 is 100 pixels wide instead of 144, so the canvases are made anew and the name's
  // canvas stays empty until the next name.
  Play("Disp\nSelectMsgWnd 2");
  CountedLockHold hold(engine.drawLock);
  ASSERT_TRUE(HoldsPicture(Back(kNameObject)));
  EXPECT_EQ(MaskedPixels(*Back(kNameObject).image), 0);
  // The rectangle is measured on the canvas and not on the screen, so its right edge is the width
  // of 100 without the template's textX.
  EXPECT_EQ(vm.msgWnd.msgTextRenderer->TextRect().right, 100) << "the canvases follow";
}

TEST_F(MessageWindowTest, NameColoursTheNameAndThePageUnlessTxtColorOn) {
  struct Case {
    const char* script;
    BgrColor text;
    std::uint8_t nameKind;
  };
  // The name must match a configured one completely: "アオ" is only the beginning of "アオイ" and stays
  // plain. Colours are listed blue first, so TxtColorLock 255, 0, 0 appears as {0, 0, 255}. A
  // first argument of 256 ends the lock.
  const Case cases[] = {
      {"MSGWNDNAME \"アオイ\"", kAoiColour, kCharacterName},
      {"MSGWNDNAME \"アオ\"", kWhite, kPlainName},
      {"TxtColorON 0, 255, 0\nMSGWNDNAME \"アオイ\"", {0, 255, 0}, kCharacterName},
      {"TxtColorON 0, 255, 0\nMSGWNDNAME \"アオイ\"\nTxtColorOFF", kAoiColour, kCharacterName},
      {"TxtColorLock 255, 0, 0", {0, 0, 255}, kNoName},
      {"TxtColorLock 255, 0, 0\nTxtColorLock 256, 0, 0", kWhite, kNoName},
  };
  for (const Case& c : cases) {
    // Text speed 0 draws the text without the fake clock having to move, and TxtColorOFF removes
    // the colour that an earlier case may have left on.
    Play(std::string("MsgWndShow 2\nDisp\nSetTextSpeed 0\nTxtColorOFF\n") + c.script +
         "\nMSGWNDTEXT \"あ\"\nDI[0] = 1");
    EXPECT_EQ(vm.msgWnd.nameKind, c.nameKind) << c.script;
    EXPECT_EQ(StrongestTextColour(), c.text) << c.script;
    // The next page starts again from the base colour.
    Play("NoWaitR\nTxtColorLock 256, 0, 0");
  }
}

TEST_F(MessageWindowTest, TheNameWidensThePlateUnlessItIsFixed) {
  for (const std::uint8_t fixed : {0, 1}) {
    engine.config.msgWndTemplates[0].plateFixed = fixed;
    Play("MSGWNDNAME \"アオイ\"");
    CountedLockHold hold(engine.drawLock);
    const ObjState& plate = Front(kPlateObject);
    // The growth is measured against the full width of the picture and not against the 40-pixel
    // base. A fixed plate gives exactly 0, a free one more than 20.
    const int widened = plate.destRect.Width() - StoredWidth(*plate.image);
    // Equal widths in source and destination mean that the plate is not scaled when it is drawn.
    EXPECT_EQ(plate.srcRect.Width(), plate.destRect.Width());
    if (fixed != 0) {
      EXPECT_EQ(widened, 0);
    } else {
      EXPECT_GT(widened, 20) << "by the name's width";
    }
  }
}

TEST_F(MessageWindowTest, ANameWiderThanItsAreaIsRefused) {
  // Eighteen full-width characters in the 12-pixel name font need 216 pixels, and the name area
  // has 100. The name is refused as a whole: no part of it is drawn.
  Play("MSGWNDNAME \"アオイアオイアオイアオイアオイアオイ\"");
  EXPECT_EQ(ErrorBoxes(),
            std::vector<std::string>{"メッセージウインドウキャラ名の文字が溢れました"});
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(MaskedPixels(*Front(kNameObject).image), 0);
}

TEST_F(MessageWindowTest, NameObjectsShowWithAPageThatHasAName) {
  // NoWaitR takes the script past the first page, so the second text starts a page for which no
  // name was given.
  Play(
      "MsgWndShow 2\nDisp\nSetTextSpeed 0\nMSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"あ\"\nNoWaitR\n"
      "MSGWNDTEXT \"い\"");
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(Obj(kNameObject).visibleNow, 0) << "the second page has no name";
  // SpeakerName takes the draw lock again while this scope holds it. This works because the lock
  // counts its holds, so one thread may nest them.
  EXPECT_TRUE(SpeakerName().empty());
  EXPECT_FALSE(engine.msgWnd.nameActive);
}

TEST_F(MessageWindowTest, VisibilityFollowsTheWindowStateModeAndPlateSwitch) {
  struct Case {
    const char* script;
    std::uint8_t state;
    bool frameShown;
    bool nameShown;
  };
  // MsgWndShow 1 depends on the mode: in mode 1 it leaves the window hidden as by the player, in
  // mode 0 it shows it. MsgWndObjShow 0 hides the objects while the state stays "shown". The name
  // objects appear only in the last case, where the page has a name.
  const Case cases[] = {
      {"MsgWndShow 2", kMsgWndShown, true, false},
      {"MsgWndShow 1", kMsgWndHiddenByPlayer, false, false},
      {"SetMsgWndMode 0\nMsgWndShow 1", kMsgWndShown, true, false},
      {"MsgWndShow 2\nMsgWndObjShow 0", kMsgWndShown, false, false},
      {"MsgWndShow 2\nMSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"あ\"\nMsgWndShow 2", kMsgWndShown, true,
       true},
  };
  for (const Case& c : cases) {
    // The prefix puts back mode 1, visible objects and a hidden window, so no case inherits the
    // switches of the one before.
    Play(std::string("SetMsgWndMode 1\nMsgWndObjShow 1\nMsgWndShow 0\nDisp\nSetTextSpeed 0\n") +
         c.script + "\nDisp");
    EXPECT_EQ(engine.msgWnd.msgWndState.load(), c.state) << c.script;
    CountedLockHold hold(engine.drawLock);
    EXPECT_EQ(Obj(kBackgroundObject).visibleNow != 0, c.frameShown) << c.script;
    EXPECT_EQ(Obj(kNameObject).visibleNow != 0, c.nameShown) << c.script;
    EXPECT_EQ(Obj(kFirstChoiceObject).visibleNow, 0) << "no choice is shown";
  }
}

TEST_F(MessageWindowTest, ChoiceObjectsStayHiddenBeyondTheShownItemsAndForTheFourth) {
  engine.choices.shownChoiceCount = 4;
  CountedLockHold hold(engine.drawLock);
  // The loop covers two items of four objects. The shown count of 4 counts objects, so it reaches
  // only item 0: its parts 0 to 2 may show, part 3 stays hidden regardless, and parts 4 to 7 lie
  // beyond the count.
  for (int part = 0; part < 8; ++part) {
    EXPECT_EQ(StaysHiddenWithMessageWindow(engine, kFirstChoiceObject + part), part >= 3) << part;
  }
  // Clearing this switch keeps the text object hidden but does not touch a choice object within
  // the shown count.
  engine.msgWnd.namePlateShown = false;
  EXPECT_FALSE(StaysHiddenWithMessageWindow(engine, kFirstChoiceObject));
  EXPECT_TRUE(StaysHiddenWithMessageWindow(engine, kTextObject));
}

TEST_F(MessageWindowTest, TxtShadowExchangesTheShadowedAndThePlainText) {
  Play("MsgWndShow 2\nDisp\nSetTextSpeed 0\nMSGWNDTEXT \"あ\"");
  // The lock is taken for each count alone and is free during the Play calls in between, when the
  // painter needs it to compose frames.
  const auto shownPixels = [&] {
    CountedLockHold hold(engine.drawLock);
    return MaskedPixels(*Front(kTextObject).image);
  };
  const int shadowed = shownPixels();
  Play("TxtShadow 0");
  EXPECT_LT(shownPixels(), shadowed) << "the plain text has no shadow pixels";
  EXPECT_FALSE(vm.msgWnd.msgTextRenderer->ShadowOn());
  // Switching off twice must do no harm. Switching on again must give back exactly the first
  // count, which shows that the shadowed text survived the exchange.
  Play("TxtShadow 0\nTxtShadow 1");
  EXPECT_EQ(shownPixels(), shadowed);
  EXPECT_TRUE(vm.msgWnd.msgTextRenderer->ShadowOn());
}

TEST_F(MessageWindowTest, MsgTxtClearEmptiesTheTextAndTheName) {
  // The last Disp brings the cleared state to the screen, which is why the front state can be
  // checked for emptiness.
  Play(
      "MsgWndShow 2\nDisp\nSetTextSpeed 0\nMSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"あ\"\nMsgTxtClear\n"
      "Disp");
  EXPECT_TRUE(PageText().empty());
  EXPECT_TRUE(SpeakerName().empty());
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(MaskedPixels(*Front(kTextObject).image), 0);
  EXPECT_EQ(Obj(kNameObject).visibleNow, 0);
}

TEST_F(MessageWindowTest, BackgroundColourRecoloursTheColourObjects) {
  // The arguments are red, green, blue and alpha, while pixels are stored blue first, so 0, 0, 255
  // reads back as {255, 0, 0}. The colour rectangle of the choice items follows the same command.
  Play("MsgWndBgColor 0, 0, 255, 99\nDisp");
  CountedLockHold hold(engine.drawLock);
  EXPECT_EQ(testing::PixelOf(*Front(kBackgroundObject).image, 0, 0), (testing::Bgr{255, 0, 0}));
  EXPECT_EQ(Front(kBackgroundObject).alpha, 99);
  EXPECT_EQ(testing::PixelOf(*Front(kFirstChoiceObject).image, 0, 0), (testing::Bgr{255, 0, 0}));
}

TEST_F(MessageWindowTest, FontCommandsRefuseSlotsWithoutAFont) {
  // Slots 1 and 2 have fonts; slot 7 has none, and 50 and 60 are refused in the same way. The raw
  // opcode is the command that its error message calls SetKaigyouToFont.
  Play("SetFontNo 1\nSetFontNo 7\nSetFontNo 50\nop 0x0E0E 2\nop 0x0E0E 60");
  EXPECT_EQ(ErrorBoxes(),
            (std::vector<std::string>{"SetFontNo(7)：フォント番号が範囲外です",
                                      "SetFontNo(50)：フォント番号が範囲外です",
                                      "SetKaigyouToFont(60)：フォント番号が範囲外です"}));
  // Refused numbers leave the last accepted ones in force: font slot 1, and a line height of 40
  // from the font in slot 2.
  EXPECT_EQ(vm.msgFontNo, 1);
  EXPECT_EQ(vm.msgLineHeight, 40);
}

struct StretchCase {
  const char* name;
  int destWidth;
  int column;
  int extra;
  bool halve;
  // A successful row returns the destination width plus `extra`, as in 10 + 3 = 13, although only
  // 6 + 3 = 9 columns are filled. It is empty when the result does not fit, as with 9 columns in a
  // destination of 8.
  std::optional<int> width;
  const char* columns;  // the destination's columns by their source column, '.' transparent
};

class Stretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(Stretch, RepeatsOrDropsColumnsAtTheColumn) {
  const StretchCase& c = GetParam();
  ImageSurface source;
  ASSERT_TRUE(CreatePackedSurface(source, 6, 1, true));
  for (int x = 0; x < 6; ++x) {
    // The blue byte of each source column holds its own digit, '0' to '5', so a copied column
    // names where it came from.
    GetPixelAddress(source, x, 0)[0] = static_cast<std::uint8_t>('0' + x);
    *GetMaskAddress(source, x, 0) = 255;
  }
  ImageSurface destination;
  ASSERT_TRUE(CreatePackedSurface(destination, static_cast<std::uint32_t>(c.destWidth), 1, true));
  // The destination starts opaque and filled with '~', which tells columns never touched from
  // columns cleared. A refusal must leave all eight '~', while a success makes the columns behind
  // the copied ones transparent.
  FillSurfaceMask(destination, 255);
  for (int x = 0; x < c.destWidth; ++x) GetPixelAddress(destination, x, 0)[0] = '~';
  EXPECT_EQ(StretchFrameImage(destination, source, c.column, c.extra, c.halve), c.width);
  std::string columns;
  // With column 2 and three extra columns, source column 2 appears four times: "012222345". When
  // two columns are dropped at column 3, columns 2 and 3 go, or with `halve` columns 3 and 4.
  for (int x = 0; x < c.destWidth; ++x) {
    columns += GetMaskValue(destination, x, 0) == 0
                   ? '.'
                   : static_cast<char>(GetPixelAddress(destination, x, 0)[0]);
  }
  EXPECT_EQ(columns, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stretch,
    ::testing::Values(StretchCase{"Same", 8, 2, 0, false, 8, "012345.."},
                      StretchCase{"Widened", 10, 2, 3, false, 13, "012222345."},
                      StretchCase{"Narrowed", 8, 3, -2, false, 6, "0145...."},
                      StretchCase{"NarrowedHalf", 8, 3, -2, true, 6, "0125...."},
                      StretchCase{"OverTheLimit", 8, 2, 3, false, std::nullopt, "~~~~~~~~"}),
    testing::CaseName());

}  // namespace
}  // namespace ruvo
