#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/field_text.h"
#include "graphics/digit_strip.h"
#include "graphics/font_manager.h"
#include "graphics/surface_helpers.h"
#include "graphics/text_renderer.h"
#include "platform/codepage.h"
#include "script/picture_command_fixture.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Picture;

Picture Strip() { return testing::DigitStrip(12, false); }
std::string Cells(const ImageSurface& s) { return testing::DigitGlyphs(s); }

bool AnyInk(const ImageSurface& s) {
  for (int y = 0; y < StoredHeight(s); ++y)
    for (int x = 0; x < StoredWidth(s); ++x)
      if (GetMaskValue(s, x, y) != 0) return true;
  return false;
}

class TextObjectCommandsTest : public testing::PictureCommandFixture {
 protected:
  TextObjectCommandsTest() {
    WriteCg00("strip.cg", Strip());
    RunScript("LoadCGB 7, \"strip.cg\"");
  }
  // The plain text form's operands after the target: 48 x 20, no line breaking, white text of a
  // 16-pixel font without shadow.
  static std::string PlainText(std::string_view text) {
    return "48, 20, 0, 255, 255, 255, 16, 0, 400, 0, 0, 0, 0, 0, 0, \"IPAGothic\", \"" +
           std::string(text) + "\"";
  }
  bool HaveFont() {
    const auto font = CreateTextFont(16, 0, 400, "IPAGothic");
    return font != nullptr && font->FamilyName() == "IPAGothic";
  }
};

TEST_F(TextObjectCommandsTest, NumbersFillTheChosenStateWithTheWholeMagnitude) {
  const struct {
    const char* line;
    const char* cells;
  } cases[] = {
      {"NumOBJ 0, 7, 1, 0, 10, -2147483648", "-2147483648"},
      {"NumOBJ 0, 7, 0, 0, 10, 2147483647", "2147483647"},
      {"NumOBJ 0, 7, 2, 0, 10, 1234567890", "+1234567890"},
      {"NumOBJ 0, 7, 1, 1, 4, -42", "-0042"},
      {"NumOBJ 0, 7, 258, 0, 3, 42", ".+42"},  // the kind keeps its low byte
  };
  for (const auto& c : cases) {
    RunScript(std::string("ReleaseOBJ 0\n") + c.line);
    const ObjState& s = Obj(0).back;
    ASSERT_TRUE(HoldsPicture(s)) << c.line;
    EXPECT_EQ(Cells(*s.image), c.cells) << c.line;
    const int width = 2 * static_cast<int>(std::string_view(c.cells).size());
    EXPECT_EQ(s.destRect, (platform::Rect{0, 0, width, 1})) << c.line;
    EXPECT_EQ(s.srcRect, s.destRect) << c.line;
    EXPECT_EQ(s.imageLink, kOwnChangedPicture) << c.line;
  }
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(TextObjectCommandsTest, ANumberWithTooManyDigitsLeavesTheBufferAndEmptiesTheObject) {
  RunScript("NumCGB 1, 7, 0, 0, 2, 42\nLoadOBJ 0, \"red.cg\"");
  for (const char* line : {"NumCGB 1, 7, 1, 0, 2, 100", "NumCGB 1, 7, 1, 0, 2, -100",
                           "NumCGB 1, 7, 1, 0, 9, -2147483648", "NumCGB 1, 7, 1, 0, -1, 0"}) {
    RunScript(line);
    ASSERT_TRUE(IsLoaded(Cgb(1).image)) << line;
    EXPECT_EQ(Cells(Cgb(1).image), "42") << line;
  }
  RunScript("NumOBJ 0, 7, 1, 0, 2, 100");
  EXPECT_FALSE(HoldsPicture(Obj(0).back));

  RunScript("NumCGB 7, 7, 0, 0, 3, 5");  // its own strip
  EXPECT_EQ(Cells(Cgb(7).image), "..5");
  RunScript("NumCGB 2, 6, 0, 0, 3, 5");
  EXPECT_FALSE(IsLoaded(Cgb(2).image));
  ASSERT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_EQ(ErrorBoxes()[0], "ＣＧバッファ「No.6」空のバッファを参照しました");
}

TEST_F(TextObjectCommandsTest, TextIntoABufferReadsAllItsOperands) {
  // Each form's operand bytes are consumed: the assignment after it runs. The buffer forms read the
  // object number of the object forms after the buffer number and do not use it.
  const std::string lines[] = {
      "TextCGB 3, 0, " + PlainText("ab") + "\nDI[0] = 7",
      "TextCGBEx 3, 0, 48, 20, 0, 0, 255, 255, 255, \"\", \"ab\"\nDI[0] = 7",
      "TextOBJ 1, " + PlainText("ab") + "\nDI[0] = 7",
      "TextOBJEx 1, 48, 20, 0, 60, 255, 255, 255, \"\", \"ab\"\nDI[0] = 7",
  };
  for (const std::string& line : lines) {
    RunScript("DI[0] = 0\nReleaseCGB 3\nReleaseOBJ 1\n" + line);
    EXPECT_EQ(DI(0), 7) << line;
    const ImageSurface* made =
        line.find("CGB") != std::string::npos ? &Cgb(3).image : Obj(1).back.image;
    ASSERT_TRUE(made != nullptr && IsLoaded(*made)) << line;
    EXPECT_EQ(StoredWidth(*made), 48) << line;
    EXPECT_EQ(StoredHeight(*made), 20) << line;
    EXPECT_TRUE(HasMask(*made)) << line;
  }
  EXPECT_TRUE(ErrorBoxes().empty()) << "slot 60 is past the slots: an empty picture";
}

TEST_F(TextObjectCommandsTest, TextGoesToTheBackOfAHiddenObjectAndKeepsItsFront) {
  if (!HaveFont()) GTEST_SKIP() << "IPAGothic (fonts-ipafont-gothic) is not installed";
  RunScript("LoadOBJ 0, \"red.cg\"\nShowOBJ 0, 1\nDisp\nShowOBJ 0, 0\nDisp");
  RunScript("TextOBJ 0, " + PlainText("A\\\\B"));
  ASSERT_TRUE(HoldsPicture(Obj(0).front));
  EXPECT_EQ(StoredWidth(*Obj(0).front.image), 8) << "the front keeps the older picture";
  ASSERT_TRUE(HoldsPicture(Obj(0).back));
  EXPECT_TRUE(AnyInk(*Obj(0).back.image));
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(TextObjectCommandsTest, TextThatDoesNotFitIsReportedOnceAndWhatFitsIsDrawn) {
  if (!HaveFont()) GTEST_SKIP() << "IPAGothic (fonts-ipafont-gothic) is not installed";
  // A 48 x 20 picture holds one line of 16-pixel glyphs; the new line leaves it.
  RunScript("TextCGB 3, 0, " + PlainText("AB\\RCD"));
  ASSERT_TRUE(IsLoaded(Cgb(3).image));
  EXPECT_TRUE(AnyInk(Cgb(3).image));
  ASSERT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_EQ(ErrorBoxes()[0], "画像文字の溢れ　『AB\\RCD』");
}

TEST_F(TextObjectCommandsTest, ABufferLinkedToAnObjectShowsTheNewText) {
  RunScript("LoadCGB 3, \"red.cg\"\nCGBLink 0, 3\nShowOBJ 0, 1\nDisp");
  RunScript("TextCGB 3, 0, " + PlainText(""));
  EXPECT_EQ(Obj(0).front.image, &Cgb(3).image);
  EXPECT_EQ(StoredWidth(Cgb(3).image), 48);
  EXPECT_EQ(FieldText(Cgb(3).name), "red.cg") << "the buffer keeps its name";
  EXPECT_EQ(Obj(0).dirty, 1);
}

TEST(NextTextUnit, CutsTextInBothCodePages) {
  const struct {
    int codePage;
    const char* text;
    std::size_t length;
  } cases[] = {
      {932, "\x82\xA0x", 2},  // あ
      {936, "\xC4\xE3x", 2},  // 你
      {932, "\xC4\xE3x", 1},  // a half-width katakana in 932
      {936, "\x82\xA0x", 2},  // any byte from 0x81 leads in 936
      {932, "\\u3042x", 6},   // a UTF-16 escape
      {936, "\\Rx", 2},       // a new line
      {932, "\\\\x", 2},      // one backslash
      {932, "\\qx", 1},       // another escape: the backslash alone
      {936, "\xC4", 1},       // a lead byte at the end stands alone
      {932, "\\U30", 4},      // an escape cut short by the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextTextUnit(c.text, c.codePage).size(), c.length) << c.codePage << " " << c.text;
  }
}

}  // namespace
}  // namespace ruvo
