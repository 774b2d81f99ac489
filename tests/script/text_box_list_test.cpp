// What a text-entry box copies into its variable, and which faces the font list shows.
#include "script/text_box_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace ruvo {
namespace {

using platform::FromUtf8;

struct CopyCase {
  const char* name;
  std::string text;  // game code page
  TextBoxKind kind;
  std::int32_t maxLength;
  std::size_t copied;
};

TEST(TextBoxCopyLength, IsTheMaximumCutAtACharacterBoundary) {
  const std::string kana = FromUtf8("あいう");  // 6 bytes
  const std::string cellAndMore = std::string(248, 'a') + FromUtf8("あ") + "b";
  const std::vector<CopyCase> cases = {
      {"rich box, maximum inside the text", "abcdefg", TextBoxKind::Rich, 5, 5},
      {"rich box, maximum splits a double-byte character", kana, TextBoxKind::Rich, 5, 4},
      {"rich box, maximum beyond the text", kana, TextBoxKind::Rich, 50, 6},
      {"rich box, maximum 0", kana, TextBoxKind::Rich, 0, 0},
      {"rich box, negative maximum: a whole cell", cellAndMore, TextBoxKind::Rich, -5, 248},
      {"rich box, oversized maximum: a whole cell", cellAndMore, TextBoxKind::Rich, 100000, 248},
      {"plain box takes no maximum", kana, TextBoxKind::Plain, 1, 6},
      {"plain box, a double-byte character across the end of the cell", cellAndMore,
       TextBoxKind::Plain, 0, 248},
      {"plain box, a cell full", std::string(300, 'z'), TextBoxKind::Plain, 0, 249},
  };
  for (const CopyCase& c : cases)
    EXPECT_EQ(TextBoxCopyLength(c.text, c.kind, c.maxLength), c.copied) << c.name;
}

std::vector<std::string> Faces(const std::vector<FontListEntry>& entries) {
  std::vector<std::string> faces;
  for (const FontListEntry& entry : entries) faces.push_back(platform::ToUtf8(entry.face));
  return faces;
}

// Only names that read as Japanese in the code page are listed, one a family, sorted; a name the
// code page cannot hold or a vertical face is not.
TEST(FontListEntries, TakeEachFamilysJapaneseName) {
  const std::vector<platform::FontFamilyNames> families = {
      {{"IPAMincho", "IPA明朝"}},        {{"DejaVu Sans Mono"}}, {{"IPAGothic", "IPAゴシック"}},
      {{"Hangul Mono", "나눔고딕코딩"}}, {{"@ＭＳ ゴシック"}},   {{"ｶﾅ Mono"}},
      {{"IPAGothic", "IPAゴシック"}},
  };
  EXPECT_EQ(Faces(FontListEntries(families)),
            (std::vector<std::string>{"IPAゴシック", "IPA明朝", "ｶﾅ Mono"}));
}

TEST(PreselectedFontEntry, IsTheFirstEntryThatBeginsWithTheFace) {
  const std::vector<FontListEntry> entries = FontListEntries({{{"IPAGothic", "IPAゴシック"}},
                                                              {{"IPAMincho", "IPA明朝"}},
                                                              {{"IPAexGothic", "IPAexゴシック"}}});
  ASSERT_EQ(entries.size(), 3u);
  struct Case {
    const char* face;
    int entry;
  };
  // Sorted by their bytes: "IPAexゴシック", "IPAゴシック", "IPA明朝".
  for (const Case c :
       {Case{"IPA明朝", 2}, Case{"ipaゴ", 1}, Case{"IPAex", 0}, Case{"", 0}, Case{"ＭＳ 明朝", 2},
        Case{"MS Gothic", 1}, Case{"Arial", -1}, Case{"IPA明朝 Bold", -1}}) {
    EXPECT_EQ(PreselectedFontEntry(entries, FromUtf8(c.face)), c.entry) << c.face;
  }
}

}  // namespace
}  // namespace ruvo
