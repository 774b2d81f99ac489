// The game code page: every byte string of a game (scenario text, file names, saves, ini files) is
// in it. 932 (Shift-JIS, Windows variant) unless RUVO_CODEPAGE names another (936 for GBK games).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ruvo::platform {

int GameCodePage();
// Test and conversions for an explicit code page (932 or 936), for tools and tests.
bool IsLeadByte(int codePage, std::uint8_t byte);
// The lead-byte test of the game code page.
bool IsLeadByte(std::uint8_t byte);

std::u32string ToUtf32(std::string_view gameText);
std::string ToUtf8(std::string_view gameText);
// Characters the code page lacks become '?'.
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(int codePage, std::string_view text);
std::string FromUtf8(int codePage, std::string_view utf8);
// Decodes UTF-8; each malformed sequence becomes U+FFFD.
std::u32string Utf8ToUtf32(std::string_view utf8);

// The game code page's bytes for one character; none when the code page lacks it.
std::optional<std::string> CodePageChar(char32_t character);
// The number of characters of a game text (a double-byte character counts once).
std::size_t CharCount(std::string_view gameText);

// Length of the longest prefix of `text` that is at most `maxBytes` long and does not split a
// double-byte character.
std::size_t PrefixAtCharBoundary(std::string_view text, std::size_t maxBytes);
// Copies `text` into a fixed field of `capacity` bytes, cut at a character boundary so that the
// terminating NUL fits; the rest of the field is zeroed.
void CopyToField(char* field, std::size_t capacity, std::string_view text);

}  // namespace ruvo::platform
