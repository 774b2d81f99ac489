#include "platform/case_fold.h"

#include <algorithm>

#include "platform/codepage.h"

namespace ruvo::platform {

char32_t ToUpperForCompare(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;     // Latin-1
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;                // Cyrillic Ё and kin
  if (c >= 0x2170 && c <= 0x217F) return c - 0x10;              // small Roman numerals
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;              // full-width Latin
  return c;
}

std::u32string ToUpperForCompare(std::u32string_view text) {
  std::u32string upper(text);
  for (char32_t& c : upper) c = ToUpperForCompare(c);
  return upper;
}

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

}  // namespace

bool EqualIgnoringCase(std::string_view gameTextA, std::string_view gameTextB) {
  if (gameTextA == gameTextB) return true;
  // Bytes below 0x80 are the ASCII characters in every game code page, and a byte of 0x80 or more
  // starts a character beyond ASCII (none folds into it): ASCII text needs no conversion.
  const bool asciiA = IsAscii(gameTextA);
  if (asciiA != IsAscii(gameTextB)) return false;
  if (asciiA) {
    return std::equal(gameTextA.begin(), gameTextA.end(), gameTextB.begin(), gameTextB.end(),
                      [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  }
  return ToUpperForCompare(ToUtf32(gameTextA)) == ToUpperForCompare(ToUtf32(gameTextB));
}

}  // namespace ruvo::platform
