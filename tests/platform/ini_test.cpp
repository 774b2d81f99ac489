/*
 * Checks how INI files are read and written. Values are looked up both through free functions that
 * are given the file on each call and through an IniSection built for one section, and the two
 * must agree. The reading tests share one text that the fixture writes anew for each test, while
 * the writing tests compare the complete file byte for byte, so line ends and order count as well.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ReadText;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;

class IniRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lines ending in CRLF and in a bare LF are mixed, and `top` stands before the first section
    // header, so it belongs to no named section.
    WriteText(file,
              "; comment\r\n"
              "top=1\r\n"
              "[Config]\r\n"
              "  Width = 640 \r\n"
              "Neg=-12\n"
              "Plus=+7\r\n"
              "Trail=42px\r\n"
              "Word=abc\r\n"
              "Empty=\r\n"
              "Quoted=\"  spaced  \"\r\n"
              "Big=4294967297\r\n"
              "Dup=1\r\n"
              "DUP=2\r\n"
              "\x82\x81=wide\r\n"  // full-width a
              "[config]\r\n"
              "Width=1\r\n"
              "[\x83\x5D]\r\n"  // the trail byte of this character is ']'
              "Key=zo\r\n");
  }
  TempFolder temp;
  // Built from `temp`, so it has to be declared after it.
  Path file = temp / "game.ini";
};

TEST_F(IniRead, IntegersTakeASignAndStopAtTheFirstOtherCharacter) {
  struct Case {
    const char* section;
    const char* key;
    int expected;
  };
  // The default -5 is in no line of the file, so it tells "not found" from a parsed 0: "abc" gives
  // 0, while an empty value gives the default. 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
  for (const Case& c :
       {Case{"config", "WIDTH", 640},  // the first of two equal sections wins
        Case{"Config", "Neg", -12}, Case{"Config", "Plus", 7}, Case{"Config", "Trail", 42},
        Case{"Config", "Word", 0}, Case{"Config", "Big", 1},  // wraps as a 32-bit value
        Case{"Config", "dup", 1},                             // the first of two equal keys wins
        Case{"Config", "Empty", -5}, Case{"Config", "Missing", -5}, Case{"Other", "Width", -5},
        Case{"Config", "top", -5}}) {
    EXPECT_EQ(ReadIniInt(file, c.section, c.key, -5), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(IniSection(file, c.section).Int(c.key, -5), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadIniInt(temp / "missing.ini", "Config", "Width", 3), 3);
  EXPECT_EQ(IniSection(temp / "missing.ini", "Config").Int("Width", 3), 3);
}

TEST_F(IniRead, StringsAreTrimmedAndUnquoted) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Case is ignored for double-byte letters too: the file spells the key with 0x8281 and it is
  // asked for as 0x8260. Finding section 0x835D needs a reader that steps by whole characters, as
  // its second byte would otherwise close the header early.
  for (const Case& c : {Case{"CONFIG", "width", "640"}, Case{"Config", "Quoted", "  spaced  "},
                        Case{"Config", "Empty", ""},         // present but empty: not the default
                        Case{"Config", "\x82\x60", "wide"},  // full-width A
                        Case{"\x83\x5D", "key", "zo"}, Case{"Config", "Missing", "fallback"}}) {
    // The default loses its trailing blanks as well, so a missing key gives "fallback".
    EXPECT_EQ(ReadIniString(file, c.section, c.key, "fallback  "), c.expected)
        << c.section << "/" << c.key;
    EXPECT_EQ(IniSection(file, c.section).String(c.key, "fallback  "), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST_F(IniRead, ListsSectionsAndEntries) {
  // Listing keeps file order and both spellings, though a lookup treats "Config" and "config" as
  // equal.
  EXPECT_EQ(ListIniSections(file), (std::vector<std::string>{"Config", "config", "\x83\x5D"}));
  const auto entries = ReadIniSection(file, "\x83\x5D");
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"Key", "zo"}}));
  EXPECT_TRUE(ReadIniSection(file, "none").empty());
}

TEST(IniWrite, CreatesTheFileAndSectionWithWindowsLineEnds) {
  TempFolder temp;
  const Path file = temp / "new.ini";
  ASSERT_TRUE(WriteIniString(file, "Sec", "k", "v"));
  ASSERT_TRUE(WriteIniString(file, "Two", "\x93\xFA", "\x96\x7B"));
  EXPECT_EQ(ReadText(file), "[Sec]\r\nk=v\r\n[Two]\r\n\x93\xFA=\x96\x7B\r\n");
  // A missing file is created, a missing folder is not.
  EXPECT_FALSE(WriteIniString(temp / "missing/x.ini", "Sec", "k", "v"));
}

TEST(IniWrite, ReplacesOrAddsKeysInTheMatchingSection) {
  TempFolder temp;
  const Path file = temp / "game.ini";
  WriteText(file, "[A]\r\nKey=1\r\n\r\n[B]\nx=2\n");
  ASSERT_TRUE(WriteIniString(file, "a", "KEY", "9"));
  ASSERT_TRUE(WriteIniString(file, "A", "new", "3"));
  ASSERT_TRUE(WriteIniString(file, "b", "y", "-4"));
  // A replaced line stays in place but takes the caller's spelling of the key. A new key goes
  // after the section's last entry, before the blank line, and bare LF ends become CRLF.
  EXPECT_EQ(ReadText(file), "[A]\r\nKEY=9\r\nnew=3\r\n\r\n[B]\r\nx=2\r\ny=-4\r\n");
  EXPECT_EQ(ReadIniInt(file, "B", "Y", 0), -4);
}

}  // namespace
}  // namespace ruvo::platform
